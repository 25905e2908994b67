/*
 * Checks how a stitched canvas is built from placed images, from the checks on the request down to
 * single pixels. Some tests write small PNGs of known colour to a temporary folder, place them
 * with slot and read the result with at; others call the geometry, orienting, rounding and
 * blending steps directly with values worked out by hand. Two more tie the pieces together: the
 * JPEG path must equal the RGBA canvas flattened afterwards, and a canvas must hold a share of the
 * global work limiter.
 */
#include "stitch/compose.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "core/work_limiter.h"
#include "imaging/alpha.h"
#include "imaging/encode.h"
#include "support/test_app.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using stitch::StitchFit;
using stitch::StitchSlot;

imaging::RgbaImage solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  auto image = imaging::RgbaImage::uninitialised(w, h);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = px[i % 4];
  return image;
}

std::array<std::uint8_t, 4> at(const imaging::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const auto* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

fs::path write_png(const fs::path& path, const imaging::RgbaImage& image) {
  const auto png = imaging::encode_png_bytes(image);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
  return path;
}

StitchSlot slot(const fs::path& input, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                StitchFit fit = StitchFit::Cover) {
  StitchSlot s;
  s.input = input.string();
  s.x = x, s.y = y, s.width = w, s.height = h, s.fit = fit;
  return s;
}

Result<stitch::StitchCanvas> compose(std::uint32_t w, std::uint32_t h, const std::vector<StitchSlot>& slots,
                                     imaging::OutputFormat format = imaging::OutputFormat::Png,
                                     bool transparent = false, std::optional<std::string> background = {}) {
  return stitch::compose_canvas({w, h, std::move(background), transparent, format}, slots);
}

TEST(StitchCompose, ValidationFailsInOrderWithItsTexts) {
  TempDir dir;
  const auto good = write_png(dir.path() / "a.png", solid(10, 10, {1, 2, 3, 255}));
  const auto missing = dir.path() / "missing.png";
  auto rotated = slot(good, 0, 0, 10, 10);
  rotated.rotate = 45;
  using imaging::OutputFormat;
  struct Case {
    std::uint32_t w, h;
    std::vector<StitchSlot> slots;
    OutputFormat format;
    std::string error;
  };
  const std::uint32_t u32max = std::numeric_limits<std::uint32_t>::max();
  // No slots is reported before the zero width. 10001 · 10000 is 100010000 pixels, just past the
  // limit, though the text rounds it to 100.0. 70000 × 10 is small in area, but one side is over
  // the JPEG limit. 90 + 11 = 101 is one past the edge. The largest 32-bit x plus a width of 1
  // would wrap to 0 and look in bounds, so it has its own text. The rotation text counts slots
  // from 0, so the third slot is #2.
  const Case cases[] = {
      {0, 100, {}, OutputFormat::Png, "at least one image is required to stitch"},
      {0, 100, {slot(good, 0, 0, 1, 1)}, OutputFormat::Png, "invalid canvas dimensions (0x100)"},
      {10001, 10000, {slot(good, 0, 0, 1, 1)}, OutputFormat::Png,
       "output canvas 10001x10000 (100.0MP) exceeds the 100MP safety limit"},
      {70000, 10, {slot(good, 0, 0, 1, 1)}, OutputFormat::Jpeg, "JPEG dimensions 70000x10 exceed the 65500px limit"},
      {100, 100, {slot(good, 0, 0, 0, 5)}, OutputFormat::Png, "slot #0 has invalid dimensions (0x5)"},
      {100, 100, {slot(good, 90, 0, 11, 10)}, OutputFormat::Png,
       "slot #0 (90, 0, 11x10) exceeds canvas bounds (100x100)"},
      {100, 100, {slot(good, u32max, 0, 1, 1)}, OutputFormat::Png, "slot #0 x coordinate overflow"},
      {100, 100, {slot(good, 0, u32max, 1, 1)}, OutputFormat::Png, "slot #0 y coordinate overflow"},
      {100, 100, {slot(good, 0, 0, 10, 10), slot(good, 0, 0, 10, 10), rotated}, OutputFormat::Png,
       "slot #2 has unsupported rotation 45 (expected 0, 90, 180, or 270)"},
      // Reading counts slots from 1.
      {100, 100, {slot(good, 0, 0, 10, 10), slot(good, 0, 0, 10, 10), slot(missing, 0, 0, 10, 10)}, OutputFormat::Png,
       "cannot read slot #3 (" + missing.string() + "): No such file or directory"},
  };
  for (const auto& c : cases) {
    auto out = compose(c.w, c.h, c.slots, c.format);
    ASSERT_FALSE(out) << c.error;
    EXPECT_EQ(out.error(), c.error);
  }
  // Edges touching the canvas and the largest canvas are allowed (the huge one only validates).
  EXPECT_TRUE(compose(100, 100, {slot(good, 90, 90, 10, 10)}));
  // The width refused for JPEG above is fine for PNG, so that limit belongs to the format.
  EXPECT_TRUE(compose(70000, 10, {slot(good, 0, 0, 10, 10)}));
  auto bad_colour = compose(10, 10, {slot(good, 0, 0, 10, 10)}, OutputFormat::Png, true, "12345");
  EXPECT_EQ(bad_colour.error(), "invalid background color: 12345");
  const auto not_image = dir.path() / "note.png";
  // Readable but not an image, so the failure comes from decoding, and only the start of its text
  // is compared.
  std::ofstream(not_image) << "hello";
  auto undecodable = compose(10, 10, {slot(not_image, 0, 0, 10, 10)});
  ASSERT_FALSE(undecodable);
  EXPECT_TRUE(undecodable.error().starts_with("cannot decode slot #1 (" + not_image.string() + "): "));
}

TEST(StitchCompose, CoverAndContainGeometry) {
  struct Box {
    double pan_x, zoom;
    imaging::SourceBox want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // For a 100 × 100 slot the source box is 100 / zoom on a side, and pan -1 to 1 slides it over
  // the slack. At zoom 1 the slack is 400 - 100 = 300, so pan 0 gives 150 and pan 5 is held at
  // 300. Zoom 2 gives (400 - 50) / 2 = 175. Zoom 0.5 acts as 1 and zoom 10 as 4, since 100 / 4 =
  // 25. A pan or zoom that is not finite falls back to 0 or 1.
  const Box boxes[] = {
      {0, 1, {150, 0, 100, 100}}, {-1, 1, {0, 0, 100, 100}},  {5, 1, {300, 0, 100, 100}},
      {0, 2, {175, 25, 50, 50}},  {0, 0.5, {150, 0, 100, 100}}, {0, 10, {187.5, 37.5, 25, 25}},
      {nan, 1, {150, 0, 100, 100}}, {inf, inf, {150, 0, 100, 100}},
  };
  for (const auto& b : boxes) {
    const auto box = stitch::cover_box(400, 100, 100, 100, b.pan_x, 0, b.zoom);
    EXPECT_DOUBLE_EQ(box.left, b.want.left) << b.pan_x << " " << b.zoom;
    EXPECT_DOUBLE_EQ(box.top, b.want.top);
    EXPECT_DOUBLE_EQ(box.width, b.want.width);
    EXPECT_DOUBLE_EQ(box.height, b.want.height);
  }
  // The smaller ratio wins: min(200 / 100, 200 / 50) = 2 gives 200 × 100, and (200 - 100) / 2 = 50
  // centres it. In the next case the ratio is 1, so the offset is (200 - 50) / 2 = 75.
  const auto up = stitch::contain_fit(100, 50, 200, 200);
  EXPECT_EQ((std::array{up.width, up.height, up.offset_x, up.offset_y}), (std::array<std::uint32_t, 4>{200, 100, 0, 50}));
  const auto same = stitch::contain_fit(100, 50, 100, 200);
  EXPECT_EQ((std::array{same.width, same.height, same.offset_x, same.offset_y}),
            (std::array<std::uint32_t, 4>{100, 50, 0, 75}));
}

TEST(StitchCompose, PixelProbesOfContainCoverAndPasteOrder) {
  TempDir dir;
  // Left half red, right half blue: cover framing shows which part of the image a slot holds.
  auto halves = solid(400, 100, {255, 0, 0, 255});
  for (std::uint32_t y = 0; y < 100; ++y)
    for (std::uint32_t x = 200; x < 400; ++x) halves.pixels[(y * 400 + x) * 4 + 0] = 0, halves.pixels[(y * 400 + x) * 4 + 2] = 255;
  const auto wide = write_png(dir.path() / "wide.png", halves);
  const auto green = write_png(dir.path() / "green.png", solid(100, 50, {0, 255, 0, 255}));

  // At the ends of the pan range the 100 pixel box takes source columns 0 to 99, all red, and 300
  // to 399, all blue.
  auto left = slot(wide, 0, 0, 100, 100);
  left.pan_x = -1;
  auto right = slot(wide, 100, 0, 100, 100);
  right.pan_x = 1;
  const auto contain = slot(green, 0, 100, 200, 200, StitchFit::Contain);
  auto out = compose(200, 300, {left, right, contain}, imaging::OutputFormat::Png, /*transparent=*/true);
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(out->image.width, 200u);
  EXPECT_EQ(at(out->image, 50, 50), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(out->image, 150, 50), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  // 100 × 50 enlarged to 200 × 100 and centred: rows 150..249 green, above and below untouched.
  EXPECT_EQ(at(out->image, 100, 200), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(at(out->image, 100, 140), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(at(out->image, 100, 260), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_TRUE(out->warnings.empty());

  // A later slot covers an earlier one; JPEG flattens with exactly one warning.
  auto jpeg = compose(200, 100, {left, slot(green, 0, 0, 100, 100), slot(green, 50, 0, 100, 100)},
                      imaging::OutputFormat::Jpeg, true, "#00f");
  ASSERT_TRUE(jpeg) << jpeg.error();
  // The later greens cover columns 0 to 99 and 50 to 149, hiding the red slot; columns 150 to 199
  // have no slot, so (190, 10) shows the blue background.
  EXPECT_EQ(at(jpeg->image, 10, 10), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(at(jpeg->image, 190, 10), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  ASSERT_EQ(jpeg->warnings.size(), 1u);
  EXPECT_EQ(jpeg->warnings[0].code, stitch::StitchWarningCode::AlphaFlattened);
  EXPECT_EQ(jpeg->background, (imaging::Rgb{0, 0, 255}));

  // A blank colour is white.
  auto blank = compose(10, 10, {slot(green, 0, 0, 1, 1)}, imaging::OutputFormat::Png, false, "   ");
  EXPECT_EQ(at(blank->image, 5, 5), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

TEST(StitchCompose, OrientRotatesThenMirrors) {
  auto image = imaging::RgbaImage::uninitialised(3, 2);
  // Only the first channel is set, so only that channel is compared below; the other bytes are not
  // initialised.
  for (std::uint32_t i = 0; i < 6; ++i) image.pixels[i * 4] = static_cast<std::uint8_t>(i);
  // A quarter turn and a left-right mirror make the transpose: (x, y) lands at (y, x).
  const auto t = stitch::orient(image, 90, true, false);
  ASSERT_EQ(t.width, 2u);
  ASSERT_EQ(t.height, 3u);
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(at(t, y, x)[0], at(image, x, y)[0]);
  // Three quarters clockwise: (x, y) lands at (y, width - 1 - x).
  const auto r = stitch::orient(image, 270, false, false);
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(at(r, y, 2 - x)[0], at(image, x, y)[0]);
}

TEST(StitchCompose, RoundedCornersScaleAlphaOnce) {
  auto four = solid(4, 4, {10, 20, 30, 255});
  stitch::round_corners(four, 2);
  // The values fit coverage = radius + 0.5 - distance from the arc's centre, held to 0 to 1. For
  // (0, 0) the pixel centre (0.5, 0.5) is 2.121 from (2, 2): 2.5 - 2.121 = 0.379, times 255 is 97.
  // Scaled twice it would be 37. For (1, 0) the distance is 1.581, giving 0.919 and 234.
  const std::uint8_t want[4][4] = {{97, 234, 234, 97}, {234, 255, 255, 234}, {234, 255, 255, 234}, {97, 234, 234, 97}};
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(at(four, x, y)[3], want[y][x]) << x << "," << y;
  EXPECT_EQ(at(four, 0, 0)[0], 10);  // colour untouched

  // The radius is capped at half the short side: 30 on 100 × 60.
  auto wide = solid(100, 60, {0, 0, 0, 255});
  stitch::round_corners(wide, 1000);
  EXPECT_EQ(at(wide, 0, 0)[3], 0);
  EXPECT_EQ(at(wide, 10, 10)[3], 255);  // 27.6 from the arc's centre, inside it
  EXPECT_EQ(at(wide, 1, 30)[3], 255);
  EXPECT_EQ(at(wide, 99, 59)[3], 0);
  auto line = solid(50, 1, {0, 0, 0, 255});
  stitch::round_corners(line, 10);
  EXPECT_EQ(at(line, 0, 0)[3], 255);
}

TEST(StitchCompose, SourceOverBlendsStraightAlpha) {
  auto white = solid(1, 1, {255, 255, 255, 255});
  const auto red = solid(1, 1, {255, 0, 0, 128});
  stitch::paste_over(white, red, 0, 0);
  // Green and blue become 255 · (255 - 128) / 255 = 127. Red is 255 in both, so it stays, and an
  // opaque base stays opaque.
  EXPECT_EQ(at(white, 0, 0), (std::array<std::uint8_t, 4>{255, 127, 127, 255}));
  auto clear = solid(1, 1, {0, 0, 0, 0});
  stitch::paste_over(clear, red, 0, 0);
  // Over a clear base the colour stays 255, not 128, because it is stored without being multiplied
  // by alpha.
  EXPECT_EQ(at(clear, 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 128}));
  auto kept = solid(1, 1, {1, 2, 3, 4});
  stitch::paste_over(kept, solid(1, 1, {9, 9, 9, 0}), 0, 0);
  EXPECT_EQ(at(kept, 0, 0), (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
}

TEST(StitchCompose, TheJpegCanvasIsTheFlattenedCanvasByteForByte) {
  TempDir dir;
  // Every alpha from 0 to 255 across the image, so each blend branch is taken.
  auto ramp = solid(256, 40, {200, 40, 90, 255});
  for (std::uint32_t y = 0; y < 40; ++y)
    for (std::uint32_t x = 0; x < 256; ++x) ramp.pixels[(y * 256 + x) * 4 + 3] = static_cast<std::uint8_t>(x);
  const auto faded = write_png(dir.path() / "faded.png", ramp);
  const auto green = write_png(dir.path() / "green.png", solid(100, 50, {0, 255, 0, 255}));
  auto under = slot(green, 0, 0, 300, 120, StitchFit::Contain);
  under.radius = 30;
  auto over = slot(faded, 20, 10, 260, 100);
  over.radius = 12;
  over.rotate = 180;
  auto scaled = slot(faded, 100, 60, 90, 50, StitchFit::Contain);
  // The slots overlap, so blends land on bare canvas and on earlier slots alike. under is fitted
  // to 240 × 120, over turns the ramp around, scaled shrinks it, and the last is opaque.
  const std::vector<StitchSlot> slots{under, over, scaled, slot(green, 250, 100, 40, 20)};
  for (bool transparent : {false, true}) {
    const stitch::CanvasSpec spec{300, 130, std::string("#203040"), transparent, imaging::OutputFormat::Jpeg};
    auto rgba = stitch::compose_canvas(spec, slots);
    auto rgb = stitch::compose_jpeg_canvas(spec, slots);
    ASSERT_TRUE(rgba && rgb);
    EXPECT_TRUE(rgb->image.pixels.empty());
    EXPECT_TRUE(imaging::flatten_alpha_onto(rgba->image, rgba->background).pixels == rgb->rgb.pixels) << transparent;
    EXPECT_EQ(rgb->warnings.size(), rgba->warnings.size());
  }
}

// The canvas takes its own share of the image work bound before it is made, and keeps it until
// the canvas goes: while another command holds the whole budget, a stitch waits (here one whose
// only slot cannot be read, so no decode of a slot could be what waits).
TEST(StitchCompose, TheCanvasTakesAWorkPermitAndHoldsIt) {
  TempDir dir;
  WorkLimiter& limiter = WorkLimiter::global();
  auto everything = limiter.acquire(std::numeric_limits<std::uint64_t>::max());
  std::atomic<bool> done{false};
  // Holds a placeholder until the thread assigns it; it is read again only after join, so it needs
  // no lock.
  Result<stitch::StitchCanvas> unreadable = fail("not run");
  std::thread stitcher([&] {
    unreadable = compose(64, 64, {slot(dir.path() / "missing.png", 0, 0, 64, 64)});
    done = true;
  });
  // Waits about 1000 · 5 ms = 5 s at most, and stops early once the stitch is queued or has
  // finished without waiting.
  for (int i = 0; i < 1000 && limiter.waiting() == 0 && !done; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // EXPECT rather than ASSERT: an early return would destroy a thread not yet joined, which ends
  // the process.
  EXPECT_EQ(limiter.waiting(), 1u);
  EXPECT_FALSE(done) << "the stitch ran without its share";
  // Gives the budget back. This must come before join, or the stitch would wait for its permit
  // forever.
  everything = {};
  stitcher.join();
  EXPECT_FALSE(unreadable);

  const auto green = write_png(dir.path() / "green.png", solid(10, 10, {0, 255, 0, 255}));
  auto canvas = compose(64, 64, {slot(green, 0, 0, 64, 64)});
  ASSERT_TRUE(canvas) << canvas.error();
  // The permit is a member of the returned canvas, which is how it outlives the call.
  EXPECT_TRUE(canvas->work);
}

}  // namespace
}  // namespace velmora::test
