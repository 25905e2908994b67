#include "mosaic/detect.h"

#include <gtest/gtest.h>

#include "core/json_read.h"
#include "mosaic/request.h"

namespace velmora::mosaic {
namespace {

RawCandidate candidate(double x, double y, double w, double h, double score) {
  RawCandidate c;
  c.x = x, c.y = y, c.width = w, c.height = h, c.score = score;
  c.landmarks = {{x + 0.3 * w, y + 0.4 * h}, {x + 0.7 * w, y + 0.4 * h}};
  return c;
}

TEST(FaceCandidates, MergeAtTheOverlapThresholdAndNameLargestFirst) {
  // 100 × 100 boxes shifted by d overlap with IoU (100 - d) / (100 + d).
  const auto iou = [](double d) { return overlap(candidate(0, 0, 100, 100, 1), candidate(d, 0, 100, 100, 1)); };
  EXPECT_GT(iou(50.0), 0.33);
  const auto kept = [](double shift) {
    return finalize_candidates({candidate(0, 0, 100, 100, 0.9), candidate(shift, 0, 100, 100, 0.8)}, 1000, 1000).size();
  };
  EXPECT_EQ(kept(50), 1u);  // IoU 0.333
  EXPECT_EQ(kept(52), 2u);  // IoU 0.316
  const auto faces = finalize_candidates(
      {candidate(0, 0, 10, 10, 0.99), candidate(100, 0, 30, 30, 0.7), candidate(300, 0, 20, 20, 0.8)}, 1000, 1000);
  ASSERT_EQ(faces.size(), 3u);
  EXPECT_EQ(faces[0].id, "face-0");
  EXPECT_EQ(faces[0].width, 30);
  EXPECT_EQ(faces[2].width, 10);
}

TEST(FaceCandidates, SizeFloorClampingAndRoll) {
  // The floor of a 3000 × 4000 image is 12 pixels.
  auto faces = finalize_candidates({candidate(0, 0, 11.9, 40, 0.9), candidate(2990, -5, 40, 40, 0.9)}, 3000, 4000);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].x, 2990);
  EXPECT_EQ(faces[0].y, 0);
  EXPECT_EQ(faces[0].width, 10);
  EXPECT_EQ(faces[0].height, 40);  // from the unclamped top: min(40, 4000 + 5)
  auto reversed = candidate(0, 0, 50, 50, 0.9);
  std::swap(reversed.landmarks[0], reversed.landmarks[1]);
  auto steep = candidate(100, 0, 50, 50, 0.9);
  steep.landmarks[1].y += 200;
  faces = finalize_candidates({reversed, steep}, 1000, 1000);
  EXPECT_EQ(faces[0].roll_deg, 0);
  EXPECT_EQ(faces[1].roll_deg, 45);
}

TEST(FaceCandidates, RegionsKeepFacesFromTheThreshold) {
  DetectedFace a, b;
  a.confidence = 0.6, b.confidence = 0.59;
  a.roll_deg = 7;
  const auto regions = faces_to_regions({a, b}, 0.6);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].roll_deg, 7);
  EXPECT_FALSE(regions[0].style);
}

// Every face from the smallest the pyramid promises to the whole picture, wherever it lies, has a
// scale at which the model sees it at a size it finds (17 of its pixels or more) and whole inside
// one window, clear of the window's inner edges (where a box counts as cut off).
TEST(FacePyramid, CoversEveryFaceSizeAndPlaceFromTwelvePixelsToTheWholeImage) {
  // 2400 × 1600 and 3000 × 2000 halve down to a scale just above the finest, which goes.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes = {{640, 480},   {4000, 3000}, {2400, 1600},
                                                                      {3000, 2000}, {6000, 1000}, {90, 60}};
  for (const auto& [w, h] : sizes)
    for (const bool high_recall : {false, true}) {
      const auto plan = plan_pyramid(w, h, high_recall);
      ASSERT_EQ(plan.front().model, FaceModel::Short128);
      const double floor = std::max({0.004 * std::min(w, h), 8.0, kSmallestFace});
      for (double face = floor; face <= std::min(w, h); face *= 1.1)
        for (int i = 0; i <= 12; ++i) {
          const double x = (w - face) * i / 12, y = (h - face) * ((i * 5) % 13) / 12;
          const bool seen = std::any_of(plan.begin() + 1, plan.end(), [&](const PyramidWindow& win) {
            const double scale = win.out_w / win.box.width, model = face * scale;
            const auto& b = win.box;
            const PatchPlacement place = window_placement(win, w, h);
            // Clear of each inner edge by a model pixel; at the image's own edges a face may
            // reach past the window's last fraction of a pixel.
            const bool left = !place.inner_left || (x - b.left) * scale >= 1;
            const bool top = !place.inner_top || (y - b.top) * scale >= 1;
            const bool right = !place.inner_right || (b.left + b.width - x - face) * scale >= 1;
            const bool bottom = !place.inner_bottom || (b.top + b.height - y - face) * scale >= 1;
            return model >= 16.99 && (win.largest == 0 || model <= win.largest) && x >= b.left && y >= b.top && left &&
                   top && right && bottom;
          });
          EXPECT_TRUE(seen) << w << "x" << h << (high_recall ? " high recall" : "") << " face " << face << " at " << x
                            << "," << y;
        }
      // High recall adds scales between those (a tiny picture has only one).
      if (w >= 640 && !high_recall) {
        EXPECT_GT(plan_pyramid(w, h, true).size(), plan.size());
      }
    }
}

TEST(FaceDecoding, AnchorsBoxesKeypointsAndInnerEdges) {
  std::vector<float> scores(kAnchors, -10.0f), boxes(kAnchors * 16, 0.0f);
  // Anchor 34 is cell (row 1, column 1) of the 16 × 16 grid: centre (24, 24) at 256.
  scores[34] = 5.0f;
  boxes[34 * 16 + 2] = boxes[34 * 16 + 3] = 20.0f;
  boxes[34 * 16 + 4] = -4.0f;  // first eye 4 px left of the centre
  PatchPlacement place;
  place.offset_x = 100, place.offset_y = 50, place.scale_x = place.scale_y = 2;
  auto found = decode_candidates(FaceModel::Full256, scores, boxes, 256, 256, place);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_DOUBLE_EQ(found[0].x, 100 + 14 / 2.0);
  EXPECT_DOUBLE_EQ(found[0].width, 10);
  ASSERT_EQ(found[0].landmarks.size(), kLandmarks);
  EXPECT_DOUBLE_EQ(found[0].landmarks[0].x, 100 + 20 / 2.0);
  EXPECT_GT(found[0].score, 0.99);
  // A box that reaches the patch's left edge inside the image is left to the neighbouring patch.
  boxes[34 * 16 + 2] = 60.0f;
  EXPECT_EQ(decode_candidates(FaceModel::Full256, scores, boxes, 256, 256, place).size(), 1u);
  place.inner_left = true;
  EXPECT_TRUE(decode_candidates(FaceModel::Full256, scores, boxes, 256, 256, place).empty());
}

TEST(MosaicRecords, ReadingRules) {
  const auto request = [](const char* text) { return json::read<FaceMosaicRequest>(*json::parse(text)); };
  auto ok = request(R"({"input":"a.jpg","output":"b.jpg","format":"png","globalStyle":{}})");
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->quality, 92);
  EXPECT_FALSE(ok->regions);
  EXPECT_EQ(ok->global_style.color, "#18181B");
  const std::vector<std::pair<const char*, const char*>> errors = {
      {R"({"input":"a","output":"b","format":"png","globalStyle":null})",
       "invalid type: null, expected struct MosaicGlobalStyle"},
      {R"({"input":"a","output":"b","format":"png","quality":300})", "invalid value: integer `300`, expected u8"},
      {R"({"input":"a","output":"b","format":"png","regions":[{"x":1,"y":2,"width":3}]})", "missing field `height`"},
      {R"({"input":"a","output":"b","format":"png","globalStyle":{"style":"Mosaic"}})",
       "unknown variant `Mosaic`, expected one of `mosaic`, `blur`, `solid`, `sticker`"},
  };
  for (const auto& [text, error] : errors) {
    auto r = request(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error(), error);
  }
  auto regions = request(R"({"input":"a","output":"b","format":"jpeg","regions":[[1,2,3,4,0,null,null]]})");
  ASSERT_TRUE(regions) << regions.error();
  EXPECT_EQ(regions->regions->size(), 1u);
  EXPECT_FALSE(MosaicGlobalStyle::from_content(Json("mosaic")));
}

}  // namespace
}  // namespace velmora::mosaic
