// How long a cancel takes to settle: eight 24 MP JPEGs converted to PNG in one batch, cancelled
// while the first items are midway, timed from setting the flag to the batch's return, with the
// outputs left behind counted (a cancelled item leaves none).
//
// usage: cancel_bench [DELAY_MS] [COUNT]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "convert/convert.h"
#include "imaging/encode.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// A photo-sized picture with smooth tones and grain, written once as a quick baseline JPEG.
imaging::Bytes photo_jpeg() {
  const std::uint32_t w = 6000, h = 4000;
  imaging::RgbImage img = imaging::RgbImage::uninitialised(w, h);
  std::mt19937 rng(1);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = img.pixels.data() + (std::size_t{y} * w + x) * 3;
      const unsigned grain = rng() % 24;
      p[0] = std::uint8_t(x * 200 / w + grain), p[1] = std::uint8_t(y * 200 / h + grain),
      p[2] = std::uint8_t((x + y) % 180 + grain);
    }
  return imaging::encode_jpeg_bytes(img, 90, {}, {}, imaging::JpegEffort::Fast).value();
}

}  // namespace

int main(int argc, char** argv) {
  const int delay_ms = argc > 1 ? std::atoi(argv[1]) : 1500;
  const int count = argc > 2 ? std::atoi(argv[2]) : 8;
  const fs::path dir = fs::temp_directory_path() / ("velmora-cancel-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const imaging::Bytes jpeg = photo_jpeg();
  std::ofstream(dir / "photo.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  std::vector<convert::ConvertRequest> requests;
  for (int i = 0; i < count; ++i)
    requests.push_back({.input = (dir / "photo.jpg").string(),
                        .output = (dir / ("out-" + std::to_string(i) + ".png")).string(),
                        .format = imaging::OutputFormat::Png});

  const CancelFlag cancel = make_cancel_flag();
  std::chrono::steady_clock::time_point cancelled_at;
  std::jthread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    cancelled_at = std::chrono::steady_clock::now();
    cancel->store(true);
  });
  const auto start = std::chrono::steady_clock::now();
  const auto items = convert::convert_batch_cancellable(requests, cancel, [](const convert::ConvertBatchItem&) {});
  const auto end = std::chrono::steady_clock::now();
  canceller.join();
  std::size_t done = 0, stopped = 0, files = 0;
  for (const auto& item : items) done += item.outcome ? 1 : 0, stopped += item.cancelled ? 1 : 0;
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.path().extension() == ".png" ? 1 : 0;
  std::printf(
      "%d photos of 24 MP to PNG, cancelled after %d ms: settled %.0f ms after the cancel "
      "(batch %.0f ms); %zu done, %zu cancelled, %zu files left\n",
      count, delay_ms, std::chrono::duration<double, std::milli>(end - cancelled_at).count(),
      std::chrono::duration<double, std::milli>(end - start).count(), done, stopped, files);
  fs::remove_all(dir);
  return files == done ? 0 : 1;
}
