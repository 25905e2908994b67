// A resize waits for a share of the work bound that covers what it makes, not only the source it
// decodes: an enlarged output raster and its encoder hold more than the decode.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/work_limiter.h"
#include "imaging/encode.h"
#include "resize/resize.h"
#include "support/test_app.h"

namespace velmora::test {
namespace {

using resize::ResizeMode;

struct Case {
  const char* name;
  ResizeMode mode;
  bool waits;  // whether the output needs more than the source's decode
  std::uint32_t width, height;
};

TEST(ResizeWorkBound, AnEnlargingResizeWaitsForTheShareOfItsOutput) {
  TempDir dir;
  constexpr std::uint32_t kW = 400, kH = 300;
  imaging::RgbaImage source = imaging::RgbaImage::uninitialised(kW, kH);
  for (std::size_t i = 0; i < source.pixels.size(); ++i) source.pixels[i] = static_cast<std::uint8_t>(i * 7 + 255);
  const auto png = imaging::encode_png_bytes(source).value();
  const auto input = dir.path() / "in.png";
  std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());

  const Case cases[] = {
      {"scale 200 %", {resize::Scale{200}}, true, 800, 600},
      {"contain on a wider padded canvas", {resize::Fixed{1200, 600, resize::FitMode::Contain}}, true, 1200, 600},
      {"turned crop to a larger output", {resize::Manual{0, 0, 300, 400, 600, std::nullopt, 90}}, true, 600, 800},
      {"scale 50 %", {resize::Scale{50}}, false, 200, 150},
  };
  WorkLimiter& limiter = WorkLimiter::global();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything but the source's decode and a little more is taken.
    const std::uint64_t room = image_work_bytes(kW, kH) + (1u << 20);
    auto others = limiter.acquire(limiter.limits().budget_bytes - room);
    resize::ResizeRequest request;
    request.input = input.string();
    request.output = (dir.path() / (std::string(c.name) + ".png")).string();
    request.mode = c.mode;
    request.format = imaging::OutputFormat::Png;
    std::atomic<bool> done{false};
    Result<resize::ResizeOutcome> outcome = fail("not run");
    std::thread worker([&] {
      outcome = resize::resize_file_with_context(request, {});
      done = true;
    });
    for (int i = 0; i < 1000 && limiter.waiting() == 0 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(limiter.waiting(), c.waits ? 1u : 0u);
    EXPECT_EQ(done.load(), !c.waits);
    others = {};
    worker.join();
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->width, c.width);
    EXPECT_EQ(outcome->height, c.height);
  }
}

}  // namespace
}  // namespace velmora::test
