#pragma once
// Fixtures for the imaging tests: files written once per test process by fixtures.py (Pillow),
// with Pillow's own decodes as references, and small helpers to compare rasters.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/image.h"

namespace velmora::imaging::test {

// The folder holding every fixture (made on first use).
const std::filesystem::path& fixture_dir();
std::filesystem::path fixture(const std::string& name);

Bytes read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, ByteView bytes);

// Pillow's decode of a fixture: NAME.rgba with its size.
RgbaImage reference(const std::string& name);

// The largest difference of any channel between two rasters (1000 when their sizes differ).
int max_channel_difference(const RgbaImage& a, const RgbaImage& b);

// The mean absolute difference over all channels (1000 when the sizes differ): for lossy codecs,
// whose errors gather at sharp edges.
double mean_channel_difference(const RgbaImage& a, const RgbaImage& b);

// ICC profiles: our Display P3, and Adobe RGB (1998) made with lcms2.
Bytes p3_profile();
Bytes adobe_rgb_profile();
// A valid RGB profile whose red and blue colorants are exchanged (sRGB's primaries and curve
// otherwise): applied, it turns pure red into blue.
Bytes swapped_red_blue_profile();

// A raw little-endian EXIF block with IFD0 holding Orientation (SHORT) and an Artist text.
Bytes exif_block(std::uint16_t orientation, const std::string& artist = "Velmora test");

// A HEIC made with libheif's own encoder (none when it has no HEVC encoder): its left half red,
// its right half blue, turned by the container's `orientation` (a heif_orientation value); with
// `grain`, noise over it makes the file large; `bits` above 8 makes a deep (10-bit) one.
std::optional<Bytes> heic_halves(int width, int height, int orientation = 1, bool grain = false, int bits = 8);

// The error text of a result, or a marker that it succeeded.
template <class R>
std::string error_of(const R& r) {
  return r ? std::string("<succeeded>") : r.error();
}

// Runs /usr/bin/python3 or exiftool with the arguments; answers standard output (empty on failure).
std::string run_tool(const std::vector<std::string>& argv);

}  // namespace velmora::imaging::test
