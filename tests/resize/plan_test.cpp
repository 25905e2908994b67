// Planning as a table of modes and sources, then the plan's failures and the automatic crop's
// arithmetic.

#include <gtest/gtest.h>

#include "resize/plan.h"
#include "subject/autocrop.h"

namespace velmora::resize {
namespace {

// Both results are unwrapped without a check, so a table row has to hold valid JSON and a readable
// mode. Errors in reading a mode belong to the request tests; what the tables here see comes from
// planning.
ResizeMode mode(const std::string& text) { return ResizeMode::deserialize(json::parse(text).value()).value(); }

// Only the mode, the source size and the enlargement flag vary; the other arguments stay empty.
// With nothing passed for a detection, a plain autoCrop mode has to fail, which the failure table
// relies on.
Result<ResizePlan> plan(const std::string& m, std::uint32_t w, std::uint32_t h, bool no_enlarge = false) {
  return plan_resize({}, std::nullopt, w, h, mode(m), no_enlarge, {});
}

TEST(ResizePlan, Modes) {
  using K = ResizePlan::Kind;
  // Rows fill this by position, so a field added or moved here shifts the meaning of each row
  // below.
  struct Case {
    const char* mode;
    std::uint32_t w, h;
    bool no_enlarge;
    // Whether the source goes whole into the resampler or is cut to the crop box first.
    K kind;
    CropBox crop;  // cropThenResize only
    // Resampled size, then canvas size, then where the image sits on the canvas. The canvas
    // differs from the resampled size only in rows that pad. Sizes round to the nearest pixel: 50%
    // of 1001x667 is 500.5x333.5 and gives 501x334, 1% is 10.01x6.67 and gives 10x7, and a short
    // edge of 800 on 4000x3000 gives 1066.67, so 1067.
    std::uint32_t rw, rh, cw, ch, ox, oy;
    // The second flag marks a size held back because enlarging was forbidden. Stretch holds back
    // each axis by itself: 2000x500 asked of 1000x1000 becomes 1000x500. Cover does the same with
    // its crop: 1000x1000 asked of 1200x600 takes 1000x600 starting at x = 100.
    bool pad, not_enlarged;
  };
  // Contain fits 4000x3000 into 1000x1000 as 1000x750 and leaves 250 rows over: centred that is an
  // offset of 125, anchored bottom right it is 250. Cover instead cuts the largest square,
  // 3000x3000, at (4000 - 3000) / 2 = 500, or at 0 when anchored left. A manual rectangle from
  // -100 to 300 keeps the 300x300 that overlap the image and puts them at offset 100 on a 400x400
  // canvas. One given output side sets the other by ratio: 200x100 at width 400 is 400x200.
  const Case cases[] = {
      {R"({"kind":"scale","percent":50})", 1001, 667, false, K::ResizeOnly, {}, 501, 334, 501, 334, 0, 0, false, false},
      {R"({"kind":"scale","percent":1})", 1001, 667, false, K::ResizeOnly, {}, 10, 7, 10, 7, 0, 0, false, false},
      {R"({"kind":"scale","percent":150})", 800, 600, true, K::ResizeOnly, {}, 800, 600, 800, 600, 0, 0, false, true},
      {R"({"kind":"edge","edge":"long","pixels":800})", 4000, 3000, false, K::ResizeOnly, {}, 800, 600, 800, 600, 0, 0, false, false},
      {R"({"kind":"edge","edge":"long","pixels":800})", 3000, 4000, false, K::ResizeOnly, {}, 600, 800, 600, 800, 0, 0, false, false},
      {R"({"kind":"edge","edge":"short","pixels":800})", 4000, 3000, false, K::ResizeOnly, {}, 1067, 800, 1067, 800, 0, 0, false, false},
      {R"({"kind":"edge","edge":"long","pixels":500})", 1000, 1000, false, K::ResizeOnly, {}, 500, 500, 500, 500, 0, 0, false, false},
      {R"({"kind":"edge","edge":"width","pixels":5000})", 4000, 3000, true, K::ResizeOnly, {}, 4000, 3000, 4000, 3000, 0, 0, false, true},
      {R"({"kind":"fixed","width":1000,"height":1000,"fit":"contain"})", 4000, 3000, false, K::ResizeOnly, {}, 1000, 750, 1000, 1000, 0, 125, false, false},
      {R"({"kind":"fixed","width":1000,"height":1000,"fit":"contain","anchor":"bottomRight","transparentPad":true})", 4000, 3000, false, K::ResizeOnly, {}, 1000, 750, 1000, 1000, 0, 250, true, false},
      {R"({"kind":"fixed","width":1000,"height":1000,"fit":"contain"})", 400, 300, true, K::ResizeOnly, {}, 400, 300, 1000, 1000, 300, 350, false, true},
      {R"({"kind":"fixed","width":1000,"height":1000,"fit":"inside"})", 4000, 3000, false, K::ResizeOnly, {}, 1000, 750, 1000, 750, 0, 0, false, false},
      {R"({"kind":"fixed","width":1000,"height":1000,"fit":"cover"})", 4000, 3000, false, K::CropThenResize, {500, 0, 3000, 3000}, 1000, 1000, 1000, 1000, 0, 0, false, false},
      {R"({"kind":"fixed","width":1000,"height":1000,"fit":"cover","anchor":"left"})", 4000, 3000, false, K::CropThenResize, {0, 0, 3000, 3000}, 1000, 1000, 1000, 1000, 0, 0, false, false},
      {R"({"kind":"fixed","width":1000,"height":1000,"fit":"cover"})", 800, 600, true, K::CropThenResize, {0, 0, 800, 600}, 800, 600, 800, 600, 0, 0, false, true},
      {R"({"kind":"fixed","width":1000,"height":1000,"fit":"cover"})", 1200, 600, true, K::CropThenResize, {100, 0, 1000, 600}, 1000, 600, 1000, 600, 0, 0, false, true},
      {R"({"kind":"fixed","width":2000,"height":500,"fit":"stretch"})", 1000, 1000, true, K::ResizeOnly, {}, 1000, 500, 1000, 500, 0, 0, false, true},
      {R"({"kind":"fixed","width":2000,"height":500,"fit":"stretch"})", 1000, 1000, false, K::ResizeOnly, {}, 2000, 500, 2000, 500, 0, 0, false, false},
      // A rectangle reaching past the image pads the canvas; transparency only when asked.
      {R"({"kind":"manual","left":-100,"top":-100,"width":400,"height":400})", 1000, 1000, false, K::CropThenResize, {0, 0, 300, 300}, 300, 300, 400, 400, 100, 100, false, false},
      {R"({"kind":"manual","left":-100,"top":-100,"width":400,"height":400,"transparentPad":true})", 1000, 1000, false, K::CropThenResize, {0, 0, 300, 300}, 300, 300, 400, 400, 100, 100, true, false},
      {R"({"kind":"manual","left":10,"top":10,"width":200,"height":100,"outputWidth":400})", 1000, 1000, false, K::CropThenResize, {10, 10, 200, 100}, 400, 200, 400, 200, 0, 0, false, false},
      {R"({"kind":"manual","left":10,"top":10,"width":200,"height":100,"outputWidth":400})", 1000, 1000, true, K::CropThenResize, {10, 10, 200, 100}, 200, 100, 200, 100, 0, 0, false, true},
      {R"({"kind":"manual","left":0,"top":375,"width":4000,"height":2250})", 4000, 3000, false, K::CropThenResize, {0, 375, 4000, 2250}, 4000, 2250, 4000, 2250, 0, 0, false, false},
      {R"({"kind":"manual","left":500.5,"top":0,"width":3000,"height":3000,"outputHeight":100})", 4000, 3000, false, K::CropThenResize, {500.5, 0, 3000, 3000}, 100, 100, 100, 100, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    auto p = plan(c.mode, c.w, c.h, c.no_enlarge);
    // A row that fails to plan ends the whole test, because the checks below read the plan.
    ASSERT_TRUE(p) << c.mode << ": " << p.error();
    // The size belongs in the label because the mode text repeats: the long edge of 800 is tried
    // on both 4000x3000 and 3000x4000.
    const std::string what = std::string(c.mode) + " on " + std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_EQ(p->kind, c.kind) << what;
    // Rows that only resize leave the box empty in the table, so it is not compared for them.
    if (c.kind == K::CropThenResize) {
      EXPECT_EQ(p->crop, c.crop) << what;
    }
    EXPECT_EQ(std::tuple(p->resized_width, p->resized_height, p->canvas_width, p->canvas_height, p->offset_x, p->offset_y),
              std::tuple(c.rw, c.rh, c.cw, c.ch, c.ox, c.oy))
        << what;
    EXPECT_EQ(p->transparent_pad, c.pad) << what;
    EXPECT_EQ(p->not_enlarged, c.not_enlarged) << what;
    // Being held back is the only thing that warns in these rows. Padding from a contain or manual
    // mode adds no warning, unlike padding from the automatic crop, which the next test checks.
    EXPECT_EQ(p->warnings.size(), c.not_enlarged ? 1u : 0u) << what;
  }
}

TEST(ResizePlan, Failures) {
  // The percentages lie just outside the limits of 1 and 1000. A rectangle starting at 100 on a
  // 100 pixel wide image shares nothing with it, while one starting at 99.8 overlaps by 0.2 of a
  // pixel and counts as empty, so the two get different texts.
  const std::tuple<const char*, std::uint32_t, std::uint32_t, const char*> cases[] = {
      {R"({"kind":"scale","percent":0.5})", 100, 100, "scale percentage must be between 1% and 1000%"},
      {R"({"kind":"scale","percent":1000.5})", 100, 100, "scale percentage must be between 1% and 1000%"},
      {R"({"kind":"scale","percent":50})", 0, 100, "invalid source dimensions (0x100)"},
      {R"({"kind":"edge","edge":"long","pixels":0})", 100, 100, "target edge size must be greater than 0"},
      {R"({"kind":"fixed","width":0,"height":5,"fit":"cover"})", 100, 100, "invalid target dimensions (0x5)"},
      {R"({"kind":"manual","left":0,"top":0,"width":0.5,"height":5})", 100, 100, "invalid manual crop rectangle"},
      {R"({"kind":"manual","left":100,"top":0,"width":5,"height":5})", 100, 100, "crop rectangle does not overlap image bounds"},
      {R"({"kind":"manual","left":0,"top":0,"width":5,"height":5,"outputHeight":0})", 100, 100, "output dimensions must be greater than 0"},
      {R"({"kind":"manual","left":99.8,"top":0,"width":5,"height":5})", 100, 100, "crop rectangle is empty after intersecting with image bounds"},
      {R"({"kind":"autoCrop"})", 100, 100, "AutoCrop requires subject detection runtime context"},
  };
  for (const auto& [m, w, h, error] : cases) {
    auto p = plan(m, w, h);
    ASSERT_FALSE(p) << m;
    EXPECT_EQ(p.error(), error) << m;
  }
  // With its own rectangle the automatic crop needs no detection.
  auto custom = plan(R"({"kind":"autoCrop","customRect":{"x":-10,"y":0,"width":500,"height":500},"sizeSpec":{"kind":"fitContent"}})", 400, 400);
  ASSERT_TRUE(custom) << custom.error();
  // The rectangle runs from -10 to 490 on an image 400 wide. The canvas keeps the full 500 instead
  // of shrinking to the part that overlaps.
  EXPECT_EQ(custom->canvas_width, 500u);
  // Has to stop the test on a mismatch, since the next lines index both entries. Their order is
  // part of the expectation.
  ASSERT_EQ(custom->warnings.size(), 2u);
  EXPECT_EQ(custom->warnings[0].code, ResizeWarningCode::FallbackCenter);
  EXPECT_EQ(custom->warnings[1].code, ResizeWarningCode::CanvasPadded);
}

TEST(AutoCrop, FramesTheSubject) {
  subject::SubjectDetection d;
  d.width = 4000, d.height = 3000;
  d.source = subject::SubjectSource::Alpha;
  d.subject = {1000, 500, 1000, 2000};
  subject::AutoCropParams p;
  // The margin is a share of the finished frame, not of the subject: with 10% on each side the
  // 2000 pixel height fills 80%, so the side is 2000 / 0.8 = 2500. The subject's centre is (1500,
  // 1500), and 1500 - 1250 puts the left and top at 250.
  auto c = subject::compute_auto_crop(4000, 3000, d, p, false);
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(std::tuple(c->left, c->top, c->width, c->height), std::tuple(250.0, 250.0, 2500.0, 2500.0));
  // The default target is 1200x1200, and 1200 / 2500 = 0.48.
  EXPECT_EQ(std::tuple(c->output_width, c->output_height, c->scale), std::tuple(1200u, 1200u, 0.48));
  EXPECT_FALSE(c->subject_near_edge || c->margin_clamped || c->canvas_padded || c->not_enlarged || c->fallback_center);

  d.subject.x = 0;  // the crop would start at −750: moved inside, flagged
  c = subject::compute_auto_crop(4000, 3000, d, p, false);
  ASSERT_TRUE(c);
  // The subject's centre is now at x = 500, and half the 2500 wide frame is 1250, hence the
  // negative start before the move.
  EXPECT_EQ(c->left, 0);
  EXPECT_TRUE(c->subject_near_edge);

  // With the same subject, padding keeps the frame centred on it and lets it hang over the edge,
  // so the left stays negative instead of becoming 0.
  p.overflow = subject::AutoCropOverflow::PadCanvas;
  c = subject::compute_auto_crop(4000, 3000, d, p, false);
  EXPECT_LT(c->left, 0);
  EXPECT_TRUE(c->canvas_padded);

  subject::AutoCropParams fit;
  fit.size_spec = subject::FitContent{};
  fit.margin_unit = subject::AutoCropMarginUnit::Px;
  d.subject = {100, 100, 100, 50};
  c = subject::compute_auto_crop(4000, 3000, d, fit, false);
  // Fitting the content with a pixel margin adds the default 40 on each side: 100 + 80 = 180 and
  // 50 + 80 = 130.
  EXPECT_EQ(std::tuple(c->width, c->height), std::tuple(180.0, 130.0));

  subject::AutoCropParams small;  // 1200 × 1200 asked of a 600 × 600 crop
  small.size_spec = subject::FitContent{};
  // Without a margin the crop is the 600x600 subject itself, which makes the limit on enlarging
  // easy to read off: the output stops at 600 and the scale at 1.
  small.margin_percent = 0;
  d.subject = {100, 100, 600, 600};
  small.size_spec = subject::FixedSize{1200, 1200};
  c = subject::compute_auto_crop(4000, 3000, d, small, true);
  EXPECT_EQ(std::tuple(c->output_width, c->output_height, c->scale, c->not_enlarged), std::tuple(600u, 600u, 1.0, true));

  small.size_spec = subject::FixedRatio{1, 0};
  EXPECT_EQ(subject::compute_auto_crop(40, 30, d, small, false).error(), "target aspect ratio must be greater than 0");
  small.size_spec = subject::FixedSize{0, 5};
  // The rectangle is under a pixel wide as well, yet the expected error is about the target size,
  // so the size is checked before any complaint about the rectangle.
  small.custom_rect = subject::SubjectRect{0, 0, 0.5, 5};
  EXPECT_EQ(subject::compute_auto_crop(40, 30, d, small, false).error(), "target dimensions must be greater than 0");
}

}  // namespace
}  // namespace velmora::resize
