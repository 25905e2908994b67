// A cancel reaches inside an item: decode, resample and encode stop between rows when the item's
// flag is set, and a convert stopped that way leaves no file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "convert/convert.h"
#include "core/cancel_point.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/resample.h"

namespace velmora::convert {
namespace {

namespace fs = std::filesystem;

// The seed depends only on the size, so the same dimensions give the same pixels in each run.
// Alpha, every fourth byte from index 3, is then set to 255 to make the image opaque.
imaging::RgbaImage noise(std::uint32_t w, std::uint32_t h) {
  imaging::RgbaImage img = imaging::RgbaImage::uninitialised(w, h);
  std::mt19937 rng(w + h);
  for (auto& b : img.pixels) b = static_cast<std::uint8_t>(rng());
  for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

// Drops alpha for the JPEG encoder: the source index moves by four bytes per pixel and the target
// index by three.
imaging::RgbImage rgb_of(const imaging::RgbaImage& img) {
  imaging::RgbImage rgb = imaging::RgbImage::uninitialised(img.width, img.height);
  for (std::size_t i = 0, o = 0; i < img.pixels.size(); i += 4, o += 3) std::copy_n(&img.pixels[i], 3, &rgb.pixels[o]);
  return rgb;
}

// The process id keeps parallel runs apart, and removing the directory first clears leftovers of
// an earlier process with the same id.
fs::path scratch_dir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("velmora-cancel-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(CancelInsideAnItem, EveryRowLoopStopsOnTheItemsFlag) {
  const imaging::RgbaImage img = noise(640, 480);
  // Both inputs are encoded before any flag exists, so the decode cases start from complete files.
  const imaging::Bytes png = imaging::encode_png_bytes(img).value();
  const imaging::Bytes jpeg = imaging::encode_jpeg_bytes(rgb_of(img), 90).value();
  struct Case {
    const char* step;
    std::function<bool()> succeeds;
  };
  const Case cases[] = {
      {"decode JPEG", [&] { return bool(imaging::decode_image_bytes(jpeg, true)); }},
      {"decode PNG", [&] { return bool(imaging::decode_image_bytes(png, true)); }},
      {"resample", [&] { return bool(imaging::resample(img, 320, 240)); }},
      {"encode PNG", [&] { return bool(imaging::encode_png_bytes(img)); }},
      {"encode JPEG", [&] { return bool(imaging::encode_jpeg_bytes(rgb_of(img), 90)); }},
  };
  const CancelFlag flag = make_cancel_flag();
  for (const Case& c : cases) {
    EXPECT_TRUE(c.succeeds()) << c.step << " without a scope";
    // The scope lasts until the end of this pass, so the first check of the next case runs without
    // one again.
    const CancelScope scope(flag);
    EXPECT_TRUE(c.succeeds()) << c.step << " with its flag clear";
    flag->store(true);
    EXPECT_FALSE(c.succeeds()) << c.step << " once its flag is set";
    // The cases share one flag; left set, it would make the next case fail its check with a clear
    // flag.
    flag->store(false);
  }
}

TEST(CancelInsideAnItem, AConvertStoppedMidwayLeavesNoFile) {
  const fs::path dir = scratch_dir("convert");
  const imaging::Bytes jpeg = imaging::encode_jpeg_bytes(rgb_of(noise(1200, 900)), 90).value();
  std::ofstream(dir / "in.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  ConvertRequest request{
      .input = (dir / "in.jpg").string(), .output = (dir / "out.png").string(), .format = imaging::OutputFormat::Png};
  {
    const CancelFlag flag = make_cancel_flag();
    // Set before the conversion starts, so the outcome does not depend on timing. The enclosing
    // block ends the scope before the batch below runs.
    flag->store(true);
    const CancelScope scope(flag);
    EXPECT_FALSE(convert_file(request)) << "stopped inside the item";
  }
  EXPECT_FALSE(fs::exists(dir / "out.png"));

  // Through the batch, cancelled while the items run: whatever was finished has its file and
  // whatever was cancelled has none.
  std::vector<ConvertRequest> requests;
  for (int i = 0; i < 6; ++i) {
    request.output = (dir / ("out-" + std::to_string(i) + ".png")).string();
    requests.push_back(request);
  }
  const CancelFlag cancel = make_cancel_flag();
  // The delay may hit before, during or after any item, so the checks below hold for each split
  // between finished and cancelled. The thread uses cancel by reference and is declared after it,
  // so it is joined before the flag goes away.
  std::jthread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    cancel->store(true);
  });
  const auto items = convert_batch_cancellable(requests, cancel, [](const ConvertBatchItem&) {});
  canceller.join();
  ASSERT_EQ(items.size(), requests.size());
  std::size_t done = 0;
  for (const auto& item : items) {
    EXPECT_FALSE(item.error) << *item.error;
    // Results are matched to requests through item.index, so their order in the list does not
    // matter.
    EXPECT_EQ(fs::exists(requests[item.index].output), !item.cancelled) << requests[item.index].output;
    done += item.outcome ? 1 : 0;
  }
  std::size_t files = 0;
  // The first conversion left no out.png and the source is a .jpg, so the PNG files counted here
  // come from the batch. A stray partial output would make the count exceed the finished items.
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.path().extension() == ".png" ? 1 : 0;
  EXPECT_EQ(files, done);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmora::convert
