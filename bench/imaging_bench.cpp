// The imaging core's side of bench/imaging_bench.py: one process handles a list of files the way
// the conversion tools do (read, decode, flatten, encode, write under a free name) and prints
// one JSON line per file with the time of each phase.
//
// usage: imaging_bench jpeg|webp|png QUALITY OUT_DIR FILE...
//        imaging_bench ppm OUT_DIR FILE...      (the decoded pixels, for the reference encoders)

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/exif.h"
#include "imaging/output.h"

using namespace velmora::imaging;
using velmora::Result;
using velmora::fail;
namespace fs = std::filesystem;

namespace {

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Reads to the end of the stream. A file that cannot be opened gives an empty buffer and no error
// at this point, so the caller learns of it only from what decoding makes of zero bytes.
Bytes read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: imaging_bench jpeg|webp|png QUALITY OUT_DIR FILE... | ppm OUT_DIR FILE...\n");
    return 2;
  }
  const std::string mode = argv[1];
  const bool ppm = mode == "ppm";
  // The ppm mode takes no quality, so its output folder and files sit one argument earlier than in
  // the other modes. The png mode still expects the number, although its encoder is not given it.
  const int quality = ppm ? 0 : std::stoi(argv[2]);
  const fs::path out_dir = argv[ppm ? 2 : 3];
  for (int i = ppm ? 3 : 4; i < argc; ++i) {
    const fs::path input = argv[i];
    // One time point is restarted before each phase, so the checks and error output between phases
    // are not counted.
    auto t = std::chrono::steady_clock::now();
    const Bytes bytes = read_file(input);
    const double read_ms = ms_since(t);
    t = std::chrono::steady_clock::now();
    auto decoded = decode_image_bytes(bytes, true);
    const double decode_ms = ms_since(t);
    if (!decoded) {
      std::printf("{\"file\":\"%s\",\"error\":\"%s\"}\n", input.c_str(), decoded.error().c_str());
      return 1;
    }
    // Leaves before the encoding phase: the pixels go out as a binary PPM, a short text header
    // followed by three bytes per pixel, and no JSON line is printed for the file.
    if (ppm) {
      const RgbImage rgb = flatten_alpha_onto_white(decoded->rgba);
      std::ofstream out(out_dir / (input.stem().string() + ".ppm"), std::ios::binary);
      out << "P6\n" << rgb.width << " " << rgb.height << "\n255\n";
      out.write(reinterpret_cast<const char*>(rgb.pixels.data()), static_cast<std::streamsize>(rgb.pixels.size()));
      continue;
    }
    t = std::chrono::steady_clock::now();
    // Reading the EXIF data counts as encoding time, and so does flattening the alpha for JPEG,
    // which has no transparency.
    const auto exif = extract_exif_normalized(bytes);
    // Starts as a failure, so a mode that none of the three tests below matches ends in the error
    // branch.
    Result<Bytes> encoded = fail("unknown mode");
    if (mode == "jpeg") encoded = encode_jpeg_bytes(flatten_alpha_onto_white(decoded->rgba), quality, decoded->icc_profile, exif);
    if (mode == "webp") encoded = encode_webp_bytes(decoded->rgba, quality, decoded->icc_profile, exif);
    if (mode == "png") encoded = encode_png_bytes(decoded->rgba, decoded->icc_profile, exif);
    const double encode_ms = ms_since(t);
    if (!encoded) {
      std::printf("{\"file\":\"%s\",\"error\":\"%s\"}\n", input.c_str(), encoded.error().c_str());
      return 1;
    }
    t = std::chrono::steady_clock::now();
    // The mode doubles as the extension: photo.tif in webp mode is written as photo.webp in the
    // output folder.
    auto written = write_output_file(out_dir / (input.stem().string() + "." + mode), *encoded, true);
    const double write_ms = ms_since(t);
    if (!written) {
      std::printf("{\"file\":\"%s\",\"error\":\"%s\"}\n", input.c_str(), written.error().c_str());
      return 1;
    }
    // Reached only when each phase succeeded. The first failing file ends the whole run with
    // status 1, and the lines already printed for earlier files stand.
    std::printf("{\"file\":\"%s\",\"width\":%u,\"height\":%u,\"readMs\":%.1f,\"decodeMs\":%.1f,\"encodeMs\":%.1f,"
                "\"writeMs\":%.1f,\"bytesOut\":%zu}\n",
                input.c_str(), decoded->rgba.width, decoded->rgba.height, read_ms, decode_ms, encode_ms, write_ms,
                encoded->size());
  }
  return 0;
}
