// Trellis quantisation and the candidate scans on every core write the bytes of the one-thread
// encoder: our mozjpeg build compresses each image twice, once with the encoder's job runner and
// once without one, over sizes that leave partial blocks and MCUs, both sub-samplings, grey (one
// component: a shorter scan search), and restart markers (written once, in the first scan); and
// the shipped encoder writes those same bytes. Each case's bytes are also pinned (size and CRC-32 of
// what the encoder wrote before it ran on several cores), so a change to code both paths share, such
// as the entropy coder, cannot move them unnoticed. The statistics passes before the scan search
// count rows in parallel and join the runs of empty blocks across their ranges: the flat cases.
// A candidate scan on a job writes from the symbols its counting pass recorded, or, when they
// outgrow the record, codes its blocks again: the noisy fixture takes both ways in one image.
// Large AC candidate scans are counted in segments of block rows side by side and joined (the
// flat band has segments with no coefficient at all), then written piece by piece; and the main
// pass converts and downsamples the rows in its jobs, as the rows are kept: the larger cases.
// An opaque RGBA raster is encoded in place, without its RGB copy, to the same bytes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

// clang-format off
#include "mozjpeg/moz_prefix.h"
#include "mozjpeg/jpeglib.h"
// clang-format on

#include "imaging/alpha.h"
#include "imaging/encode.h"
#include "imaging/encode/jpeg_jobs.h"

namespace velmora::imaging {
namespace {

enum class Layout { Yuv420, Yuv444, Grey };

struct Case {
  const char* name;
  std::uint32_t width, height;
  Layout layout;
  int restart_rows;
  unsigned long size;  // the pinned bytes
  std::uint32_t crc;
  // Rows [flat_first, flat_end) of one grey level: runs of empty blocks longer than an EOB run can
  // count, and across the row ranges that statistics are gathered in.
  std::uint32_t flat_first = 0, flat_end = 0;
};

// Photo-like content: smooth shading, texture and hard edges, deterministic.
PixelBytes photo(std::uint32_t w, std::uint32_t h, int channels) {
  PixelBytes px(std::size_t{w} * h * channels);
  std::uint32_t seed = 12345;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28) - 8;
      const bool edge = ((x / 97) + (y / 61)) % 3 == 0;
      for (int c = 0; c < channels; ++c) {
        const int shade = int((x * (3 + c) + y * (5 - c)) / 7 % 256);
        px[(std::size_t{y} * w + x) * channels + c] = std::uint8_t(std::clamp(shade + noise + (edge ? 60 : 0), 0, 255));
      }
    }
  return px;
}

RgbaImage with_alpha(std::uint32_t w, std::uint32_t h, const PixelBytes& rgb, std::uint8_t alpha) {
  auto out = RgbaImage::uninitialised(w, h);
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    std::copy_n(rgb.begin() + i * 3, 3, out.pixels.begin() + i * 4);
    out.pixels[i * 4 + 3] = alpha;
  }
  return out;
}

// The threads that ran a job, to show the runner really spread the work. Jobs call the runner
// again for work of their own, so each call keeps its job apart.
struct Recorder {
  std::mutex mutex;
  std::set<std::thread::id> threads;
};

struct RecordedCall {
  Recorder* recorder;
  void (*job)(void*, std::size_t);
  void* context;
};

void recording_runner(void* self, std::size_t count, double work, void (*job)(void*, std::size_t), void* context) {
  RecordedCall call{static_cast<Recorder*>(self), job, context};
  run_jpeg_jobs(
      nullptr, count, work,
      [](void* raw, std::size_t i) {
        auto* c = static_cast<RecordedCall*>(raw);
        {
          const std::lock_guard lock(c->recorder->mutex);
          c->recorder->threads.insert(std::this_thread::get_id());
        }
        c->job(c->context, i);
      },
      &call);
}

// The shipped encoder's profile (mozjpeg's defaults, optimised Huffman tables and scans), with the
// case's sampling and restart interval; a runner when `recorder` is given.
Bytes compress(const Case& c, const PixelBytes& px, Recorder* recorder) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  if (recorder) jpeg_c_set_job_runner(&cinfo, recording_runner, recorder);
  jpeg_c_set_input_kept(&cinfo, TRUE);  // the rows are `px`'s
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  const bool grey = c.layout == Layout::Grey;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  cinfo.input_components = grey ? 1 : 3;
  jpeg_set_defaults(&cinfo);
  cinfo.image_width = c.width;
  cinfo.image_height = c.height;
  jpeg_set_quality(&cinfo, 82, FALSE);
  cinfo.optimize_coding = TRUE;
  jpeg_c_set_bool_param(&cinfo, JBOOLEAN_OPTIMIZE_SCANS, TRUE);
  if (c.layout == Layout::Yuv444) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
  cinfo.restart_in_rows = c.restart_rows;
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = std::size_t{c.width} * cinfo.input_components;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(px.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}

TEST(JpegParallel, SameBytesAsOneThread) {
  const Case cases[] = {
      {"1x1", 1, 1, Layout::Yuv420, 0, 373, 0xced91e0c},
      {"1x1 grey", 1, 1, Layout::Grey, 0, 170, 0x255137ca},
      {"odd 13x7", 13, 7, Layout::Yuv420, 0, 385, 0xb2f25ac6},
      {"partial MCUs 4:2:0", 257, 131, Layout::Yuv420, 0, 3647, 0x81cc4da2},
      {"partial MCUs 4:4:4", 257, 131, Layout::Yuv444, 0, 3807, 0xb52ffa91},
      {"partial blocks grey", 203, 99, Layout::Grey, 0, 1958, 0xc76eab5d},
      {"wide", 4001, 9, Layout::Yuv420, 0, 6696, 0xfb2441b1},
      {"tall", 9, 3001, Layout::Yuv420, 0, 5335, 0x24f52d93},
      {"restarts 4:2:0", 641, 479, Layout::Yuv420, 2, 37454, 0xd6f16bab},
      {"restarts 4:4:4", 641, 479, Layout::Yuv444, 1, 48046, 0x51f7bc6b},
      {"restarts grey", 641, 479, Layout::Grey, 3, 29990, 0x9ec4c92a},
      {"18 MP photo", 5184, 3456, Layout::Yuv420, 0, 2101314, 0xd4713dab},
      {"flat", 2048, 1040, Layout::Yuv420, 0, 6617, 0x5e6aae80, 0, 1040},
      {"flat restarts", 2048, 1040, Layout::Yuv444, 40, 12916, 0xef0c0d77, 0, 1040},
      {"flat band", 1200, 2800, Layout::Yuv420, 0, 122145, 0x5a636df1, 400, 2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int channels = c.layout == Layout::Grey ? 1 : 3;
    PixelBytes px = photo(c.width, c.height, channels);
    const std::size_t row = std::size_t{c.width} * channels;
    std::fill(px.begin() + c.flat_first * row, px.begin() + c.flat_end * row, std::uint8_t{128});
    const Bytes serial = compress(c, px, nullptr);
    EXPECT_EQ(serial.size(), c.size);
    EXPECT_EQ(crc32(0, serial.data(), static_cast<uInt>(serial.size())), c.crc);
    Recorder recorder;
    EXPECT_EQ(compress(c, px, &recorder), serial);
    EXPECT_FALSE(recorder.threads.empty());  // the runner did the trellis passes and the scans
    // The shipped encoder is the 4:2:0 profile without restarts.
    if (c.layout == Layout::Yuv420 && c.restart_rows == 0) {
      EXPECT_EQ(encode_jpeg_bytes(RgbImage{c.width, c.height, px}, 82).value(), serial);
      bool transparent = true;
      EXPECT_EQ(encode_jpeg_bytes(with_alpha(c.width, c.height, px, 255), kWhite, 82, {}, {}, &transparent).value(),
                serial);
      EXPECT_FALSE(transparent);
      if (c.width * c.height > 1'000'000 && std::thread::hardware_concurrency() > 1) {
        EXPECT_GT(recorder.threads.size(), 1u);
      }
    }
  }
}

// A raster with transparency is flattened onto the background first, as before.
TEST(JpegParallel, TranslucentRgbaIsFlattened) {
  const std::uint32_t w = 301, h = 203;
  const PixelBytes rgb = photo(w, h, 3);
  RgbaImage image = with_alpha(w, h, rgb, 255);
  for (std::size_t i = 0; i < image.pixels.size() / 4; i += 7) image.pixels[i * 4 + 3] = std::uint8_t(i % 255);
  const Rgb background{10, 200, 30};
  bool transparent = false;
  const Bytes bytes = encode_jpeg_bytes(image, background, 90, {}, {}, &transparent).value();
  EXPECT_TRUE(transparent);
  EXPECT_EQ(bytes, encode_jpeg_bytes(flatten_alpha_onto(image, background), 90).value());
  EXPECT_NE(bytes, encode_jpeg_bytes(with_alpha(w, h, rgb, 255), background, 90).value());
}

}  // namespace
}  // namespace velmora::imaging
