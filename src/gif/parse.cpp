/*
 * Walks a GIF's blocks once, from the header to the trailer, and gathers size, delays, loop count
 * and table sizes without decoding pixels. parse_gif checks the header, then hands extensions and
 * images to helpers that advance a shared Walk; a control extension leaves its delay and flags
 * there for the image that follows. Helpers test lengths before reading, and either move the
 * position on, stop the walk or fail. The file functions refuse oversized files before reading
 * them.
 */
#include "gif/parse.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"

namespace velmora::gif {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Little-endian: bytes 2C 01 give 300. The caller makes sure that p + 1 is inside the data.
std::uint16_t u16_at(Bytes d, std::size_t p) { return static_cast<std::uint16_t>(d[p] | d[p + 1] << 8); }

// The low three bits give the table size as a power of two: 0 means 2 entries, 7 means 256. Each
// entry takes three bytes.
std::size_t table_entries(std::uint8_t packed) { return std::size_t{2} << (packed & 7); }

// Reads 11 bytes from p without a check of its own; the caller has already tested the block's size
// and end.
bool is_looping_id(Bytes d, std::size_t p) {
  const auto* id = reinterpret_cast<const char*>(d.data() + p);
  return std::memcmp(id, "NETSCAPE2.0", 11) == 0 || std::memcmp(id, "ANIMEXTS1.0", 11) == 0;
}

// The 14 bytes asked for are the 13 of header and screen descriptor plus at least one more, which
// covers every fixed position read here and the flags at offset 10 in parse_gif. Limits are
// inclusive: 4000×4000 is exactly 16,000,000 pixels and passes, while 8192×8192 keeps within the
// side limit but fails on area.
Result<void> check_header(Bytes d, std::uint32_t& width, std::uint32_t& height) {
  if (d.size() > kMaxGifFileBytes) return fail("GIF file size ({} bytes) exceeds the 200 MB safety limit", d.size());
  if (d.size() < 14) return fail("invalid GIF: file is too short");
  if (std::memcmp(d.data(), "GIF89a", 6) != 0 && std::memcmp(d.data(), "GIF87a", 6) != 0)
    return fail("invalid GIF header (expected GIF87a or GIF89a)");
  width = u16_at(d, 6);
  height = u16_at(d, 8);
  if (width == 0 || height == 0) return fail("invalid GIF dimensions ({}x{})", width, height);
  if (width > kMaxGifSide || height > kMaxGifSide)
    return fail("GIF dimensions {}x{} exceed the {}px safety limit", width, height, kMaxGifSide);
  if (std::uint64_t{width} * height > kMaxGifArea)
    return fail("GIF frame pixel count ({}x{}) exceeds the 16 MP safety limit", width, height);
  return {};
}

// What the walk collects between blocks.
struct Walk {
  // Just past the header and screen descriptor; parse_gif moves it further when a global colour
  // table follows.
  std::size_t p = 13;
  std::size_t largest_table = 0;
  // Flags and delay wait here for the next image, which uses and then clears them.
  std::uint8_t pending_flags = 0;
  std::uint16_t pending_delay = 0;
  bool stop = false;
  GifInfo info;
};

// Ends the walk without an error and keeps the frames found so far; parse_gif still fails if there
// are none.
Result<void> stop_walk(Walk& w) {
  w.stop = true;
  return {};
}

Result<void> continue_at(Walk& w, std::size_t p) {
  w.p = p;
  return {};
}

// Application extension at w.p; a sub-block chain that runs off the end ends the walk quietly.
Result<void> application_extension(Bytes d, Walk& w) {
  const std::size_t n = d.size(), p = w.p;
  if (p + 2 >= n) return fail("truncated GIF application extension");
  // q is the length byte of the first sub-block, after the identifier. With the usual 11-byte
  // identifier it lies at p + 14.
  const std::size_t size = d[p + 2], q = p + 3 + size;
  if (q > n) return fail("truncated GIF application header");
  const bool looping = size == 11 && is_looping_id(d, p + 3);
  if (q >= n) return stop_walk(w);
  const std::size_t len = d[q];
  if (len == 0) return continue_at(w, q + 1);
  if (q + 1 + len > n) return fail("truncated GIF application sub-block");
  // The loop sub-block holds the byte 1 and then a 16-bit count. A length of at least 3, already
  // known to fit, keeps that read inside the data. Without such a block loopCount stays unset,
  // which is distinct from a stored 0.
  if (looping && len >= 3 && d[q + 1] == 1) w.info.loopCount = u16_at(d, q + 2);
  // Not done with skip_sub_blocks, which fails when the data ends where a length byte is due; here
  // that ends the walk, and only a sub-block cut in its middle is an error.
  for (std::size_t r = q + 1 + len; r < n;) {
    const std::size_t m = d[r];
    if (m == 0) return continue_at(w, r + 1);
    if (r + 1 + m > n) return fail("truncated GIF application sub-block");
    r += 1 + m;
  }
  return stop_walk(w);
}

Result<void> extension(Bytes d, Walk& w) {
  const std::size_t n = d.size(), p = w.p;
  if (p + 1 >= n) return stop_walk(w);
  const std::uint8_t label = d[p + 1];
  if (label == 0xF9) {
    if (p + 2 >= n) return fail("truncated GIF graphic control extension");
    const std::size_t size = d[p + 2];
    if (p + 3 + size > n) return fail("truncated GIF graphic control block");
    // A block too short to hold the delay is ignored rather than read past.
    if (size > 3) {
      w.pending_flags = d[p + 3];
      w.pending_delay = u16_at(d, p + 4);
    }
    w.p = TRY(skip_sub_blocks(d, p + 3 + size));
    return {};
  }
  if (label == 0xFF) return application_extension(d, w);
  // Other extensions are plain sub-block chains starting right after the label, so they can be
  // skipped unread. Pending flags and delay survive them and still reach the next image.
  w.p = TRY(skip_sub_blocks(d, p + 2));
  return {};
}

// Steps over the 10-byte descriptor, an optional local colour table and the image data. The skip
// starts at q + 1 because one byte, the LZW minimum code size, precedes the sub-blocks.
Result<void> image(Bytes d, Walk& w) {
  const std::size_t n = d.size(), p = w.p;
  if (p + 10 > n) return fail("truncated GIF image descriptor");
  const std::uint8_t packed = d[p + 9];
  std::size_t q = p + 10;
  if (packed & 0x80) {
    const std::size_t entries = table_entries(packed);
    q += 3 * entries;
    if (q > n) return fail("truncated GIF local color table");
    w.largest_table = std::max(w.largest_table, entries);
  }
  if (q >= n) return fail("truncated GIF image data");
  w.p = TRY(skip_sub_blocks(d, q + 1));
  // Tested before the frame is added, so exactly kMaxGifFrames frames are accepted and the next
  // one fails.
  if (w.info.frameDelaysCs.size() >= kMaxGifFrames) return fail("GIF exceeds the {}-frame safety limit", kMaxGifFrames);
  if (w.pending_flags & 1) w.info.hasTransparency = true;
  w.info.frameDelaysCs.push_back(w.pending_delay == 0 ? 10 : w.pending_delay);
  // Cleared so that an image without its own control extension gets the default delay, not its
  // predecessor's.
  w.pending_flags = 0;
  w.pending_delay = 0;
  return {};
}

// Delays are in hundredths of a second, hence the factor 10. Three frames of 7 last 210 ms, and
// 3000 / 210 is rounded to 14.29 fps. The colour count is the size of the largest table, not the
// number of colours in use.
void finish(GifInfo& info, std::size_t largest_table, std::size_t n) {
  info.frameCount = info.frameDelaysCs.size();
  for (const auto delay : info.frameDelaysCs) info.totalDurationMs += std::uint64_t{delay} * 10;
  info.avgFps = info.totalDurationMs == 0
                    ? 0
                    : std::round(static_cast<double>(info.frameCount) * 1000.0 /
                                 static_cast<double>(info.totalDurationMs) * 100.0) / 100.0;
  info.colorCount = largest_table < 3 ? 2 : static_cast<std::uint16_t>(largest_table);
  info.sizeBytes = n;
}

}  // namespace

// Each sub-block is a length byte and that many data bytes; a zero length ends the chain. With
// lengths 3 and 0 starting at r, the result is r + 5. Reaching the end of the data without the
// zero is an error.
Result<std::size_t> skip_sub_blocks(Bytes d, std::size_t r) {
  while (r < d.size()) {
    const std::size_t len = d[r];
    if (len == 0) return r + 1;
    if (r + 1 + len > d.size()) return fail("truncated GIF data sub-block");
    r += 1 + len;
  }
  return fail("unexpected EOF while reading GIF sub-blocks");
}

Result<GifInfo> parse_gif(Bytes d) {
  Walk w;
  TRY(check_header(d, w.info.width, w.info.height));
  const std::size_t n = d.size();
  if (d[10] & 0x80) {
    w.largest_table = table_entries(d[10]);
    // With 256 entries the first block starts at 13 + 768 = 781.
    w.p = 13 + 3 * w.largest_table;
    if (w.p > n) return fail("truncated GIF global color table");
  }
  // Data that ends without a trailer is accepted as long as a frame was found. Each case advances
  // the position, stops or returns, so the loop ends.
  while (w.p < n && !w.stop) {
    switch (d[w.p]) {
      // A stray zero byte between blocks is stepped over.
      case 0x00: ++w.p; break;
      case 0x3B: w.stop = true; break;
      case 0x21: TRY(extension(d, w)); break;
      case 0x2C: TRY(image(d, w)); break;
      default:
        // Bytes after the last image that are no block are junk some writers leave; keep the frames.
        if (!w.info.frameDelaysCs.empty()) w.stop = true;
        else return fail("unexpected GIF block introducer 0x{:02X} at offset {}", d[w.p], w.p);
    }
  }
  if (w.info.frameDelaysCs.empty()) return fail("GIF contains no image frames");
  finish(w.info, w.largest_table, n);
  return std::move(w.info);
}

// The size is taken from stat first, so a huge file is refused unread; parse_gif checks the length
// again on the bytes actually read. Path and name in the result are for display, and the name is
// made valid UTF-8.
Result<GifProbeResult> probe_gif_file(const std::string& path) {
  const ResolvedPath source = name_path(path);
  struct stat status {};
  if (::stat(source.path.c_str(), &status) != 0)
    return fail("cannot stat {}: {}", source.display, std::strerror(errno));
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > kMaxGifFileBytes) return fail("GIF file size ({} bytes) exceeds the 200 MB safety limit", size);
  const SourceBytes bytes = TRY(read_source(source, kMaxGifFileBytes));
  GifProbeResult result;
  result.info = TRY(parse_gif(bytes));
  result.path = source.display;
  result.name = file_name_of(source.path).value_or("");
  result.name = text::to_valid_utf8(result.name);
  return result;
}

// Checks the size on the file it has opened, and returns the bytes without parsing them.
Result<std::vector<std::uint8_t>> read_gif_bytes(const std::string& path) {
  const SourceFile file = TRY(SourceFile::open(name_path(path)));
  if (file.size() > kMaxGifFileBytes)
    return fail("GIF file size ({} bytes) exceeds the 200 MB safety limit", file.size());
  return file.read_all(kMaxGifFileBytes);
}

}  // namespace velmora::gif
