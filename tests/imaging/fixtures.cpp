/*
 * Builds the imaging tests' inputs and measures their results. The first request for a fixture
 * creates a temporary folder, puts two ICC profiles in it and runs a Python script to fill it; the
 * folder lasts until the process exits. Tests then read fixtures and reference rasters from there,
 * and compare them channel by channel. ICC profiles, EXIF blocks and HEIC files are also built in
 * memory, without going through the folder. Code that runs while the folder is being set up must
 * not ask for the folder, since that would re-enter its own initialisation.
 */
#include "fixtures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <lcms2.h>
#include <libheif/heif.h>

#include "core/json.h"
#include "imaging/colour.h"
#include "platform/process.h"

namespace velmora::imaging::test {
namespace fs = std::filesystem;
namespace {

// Serialises a profile in two calls: the first, without a buffer, reports the size and the second
// fills it. It takes over the handle and closes it, so callers must not use p afterwards.
Bytes save_profile(cmsHPROFILE p) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(p, nullptr, &size);
  Bytes out(size);
  cmsSaveProfileToMem(p, out.data(), &size);
  cmsCloseProfile(p);
  return out;
}

struct FixtureFolder {
  fs::path path;
  FixtureFolder() {
    std::string pattern = (fs::temp_directory_path() / "velmora-imaging-fixtures-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string.
    path = ::mkdtemp(pattern.data());
    // Both profiles are written before the script starts, so they are in the folder while it runs.
    write_bytes(path / "p3.icc", p3_profile());
    write_bytes(path / "adobe-rgb.icc", adobe_rgb_profile());
    // Without the variable the script is looked up from the current directory, which must then be
    // the source root.
    const char* source = std::getenv("VELMORA_SOURCE_DIR");
    const fs::path script = fs::path(source ? source : ".") / "tests/imaging/fixtures.py";
    auto ran = platform::run_program({"/usr/bin/python3", script.string(), path.string()});
    // Two failures meet here: the program couldn't be run, which leaves a message in error(), or
    // it ran and failed, which leaves its standard error text.
    if (!ran || !ran->succeeded())
      throw std::runtime_error("fixtures.py failed: " + (ran ? ran->err : ran.error()));
  }
  ~FixtureFolder() {
    // The error_code form keeps remove_all from throwing out of a destructor at process exit.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

const fs::path& fixture_dir() {
  // A function-local static is built once, even when several threads ask first. If the constructor
  // throws, the next call tries again.
  static FixtureFolder folder;
  return folder.path;
}

fs::path fixture(const std::string& name) { return fixture_dir() / name; }

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces are the end-of-stream iterator. A file that can't be opened reads as empty
  // bytes.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& path, ByteView bytes) {
  // Opening truncates, so tests can write the same name again and again.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

RgbaImage reference(const std::string& name) {
  const Json meta = Json::parse(read_bytes(fixture(name + ".json")));
  const Bytes raw = read_bytes(fixture(name + ".rgba"));
  RgbaImage out{meta["width"].get<std::uint32_t>(), meta["height"].get<std::uint32_t>(), PixelBytes(raw.begin(), raw.end())};
  return out;
}

int max_channel_difference(const RgbaImage& a, const RgbaImage& b) {
  // Real differences end at 255, so 1000 fails any sensible tolerance and stands out in the test
  // output.
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 1000;
  int worst = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
  return worst;
}

double mean_channel_difference(const RgbaImage& a, const RgbaImage& b) {
  // Empty rasters also give 1000, which avoids dividing zero by zero below.
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 1000;
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return sum / double(a.pixels.size());
}

Bytes p3_profile() { return colour::display_p3_profile(); }

// Profiles carry their creation time: made once per process so that copies compare equal.
Bytes adobe_rgb_profile() {
  static const Bytes profile = [] {
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.640, 0.330, 1.0}, {0.210, 0.710, 1.0}, {0.150, 0.060, 1.0}};
    // 563 / 256 is 2.19921875, the exact gamma of Adobe RGB (1998).
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    // One curve serves all three channels, so it is freed once. The profile holds its own copy by
    // then.
    cmsFreeToneCurve(curve);
    return save_profile(p);
  }();
  return profile;
}

Bytes swapped_red_blue_profile() {
  static const Bytes profile = [] {
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    // lcms2 takes the primaries as red, green, blue; the blue point stands in the red slot and the
    // red point in the blue one.
    cmsCIExyYTRIPLE primaries{{0.150, 0.060, 1.0}, {0.300, 0.600, 1.0}, {0.640, 0.330, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return save_profile(p);
  }();
  return profile;
}

Bytes exif_block(std::uint16_t orientation, const std::string& artist) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&](unsigned v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
  // The text follows the header (8), the entry count (2), two 12-byte entries and the next-IFD
  // offset (4), at byte 38.
  const unsigned text_at = 8 + 2 + 2 * 12 + 4;
  u16(2);
  // Orientation must stay the first entry, because tests patch its value at byte 18. A SHORT fills
  // half of the four-byte value field, and the zero pads the rest.
  u16(0x0112), u16(3), u32(1), u16(orientation), u16(0);
  // The count includes the closing NUL: 13 for the default text. TIFF stores a value as an offset
  // only above four bytes, so the artist needs at least four characters.
  u16(0x013B), u16(2), u32(static_cast<unsigned>(artist.size() + 1)), u32(text_at);
  // A zero offset says that no further IFD follows.
  u32(0);
  b.insert(b.end(), artist.begin(), artist.end());
  b.push_back(0);
  return b;
}

std::optional<Bytes> heic_halves(int w, int h, int orientation, bool grain, int bits) {
  if (!heif_have_encoder_for_format(heif_compression_HEVC)) return std::nullopt;
  heif_image* image = nullptr;
  const bool deep = bits > 8;
  if (heif_image_create(w, h, heif_colorspace_RGB, deep ? heif_chroma_interleaved_RRGGBB_LE : heif_chroma_interleaved_RGB,
                        &image)
          .code != heif_error_Ok)
    return std::nullopt;
  heif_image_add_plane(image, heif_channel_interleaved, w, h, bits);
  // Rows may be padded, so pixels are addressed through the stride and not through the width.
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool red = x < w / 2;
      // Hashing the coordinates gives the same noise on every run. The remainder is 0 to 40, so
      // the noise is -20 to 20 and channels stay within 10 to 230, with no clamping needed.
      const int noise = grain ? static_cast<int>((std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u) % 41) - 20 : 0;
      const int rgb[3] = {(red ? 210 : 30) + noise, 30 + noise, (red ? 30 : 210) + noise};
      for (int c = 0; c < 3; ++c) {
        if (!deep) {
          plane[y * stride + x * 3 + c] = std::uint8_t(rgb[c]);
          continue;
        }
        // Scales the 8-bit level to the deeper range: at 10 bits 210 becomes 840 (0x348), stored
        // low byte first as 0x48, 0x03.
        const int v = rgb[c] << (bits - 8);
        plane[y * stride + x * 6 + c * 2] = std::uint8_t(v & 0xFF), plane[y * stride + x * 6 + c * 2 + 1] = std::uint8_t(v >> 8);
      }
    }
  heif_context* ctx = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  Bytes bytes;
  if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code == heif_error_Ok) {
    heif_encoder_set_lossy_quality(encoder, 90);
    // Without SAO the decoder writes straight into the picture it hands out, through our planes.
    if (deep) heif_encoder_set_parameter_string(encoder, "x265:sao", "0");
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The pixels are encoded as drawn; the orientation is passed on to the container.
    options->image_orientation = static_cast<heif_orientation>(orientation);
    const bool encoded = heif_context_encode_image(ctx, image, encoder, options, nullptr).code == heif_error_Ok;
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    // The callback captures nothing, so it can serve as a plain function pointer, and the output
    // vector travels through the void pointer. It appends, so data arriving in several pieces
    // stays in order.
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                         auto* b = static_cast<Bytes*>(out);
                         b->insert(b->end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
                         return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                       }};
    // Clearing drops partial output, so a failure at any step ends in the empty check below.
    if (!encoded || heif_context_write(ctx, &writer, &bytes).code != heif_error_Ok) bytes.clear();
  }
  heif_image_release(image);
  heif_context_free(ctx);
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::string run_tool(const std::vector<std::string>& argv) {
  auto ran = platform::run_program(argv);
  // A failed run and a successful one that prints nothing look the same to the caller.
  return ran && ran->succeeded() ? ran->out : std::string();
}

}  // namespace velmora::imaging::test

// x265 (libheif's HEVC encoder, used by the HEIC test to make its fixture) keeps one allocation
// for the life of the process; LeakSanitizer is told so here rather than for the whole tree.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
