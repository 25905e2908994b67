// The JPEG segment rewrite and the building blocks the PNG and WebP rewrites share with it:
// the GPS removers (which never change a block's length), the minimal orientation block and
// the segment writer. Image data is copied, never decoded.

#include "core/text.h"
#include "metadata/clean.h"
#include "metadata/inspect.h"

namespace velmora::metadata {

namespace {

constexpr std::string_view kExifPrefix{"Exif\0\0", 6};
constexpr std::string_view kIccSignature{"ICC_PROFILE\0", 12};

bool is_icc_app2(ByteView payload) { return payload.size() >= 12 && starts_with(payload, kIccSignature); }

// The element pass: every <exif:GPS...> element, self-closing or with its closing tag.
std::optional<std::string> drop_gps_elements(std::string_view s) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const auto open = s.find("<exif:GPS", at);
    if (open == std::string_view::npos) break;
    out.append(s.substr(at, open - at));
    const auto gt = s.find('>', open);
    // An unterminated tag gives nullopt rather than a guess at where it ends; strip_xmp_gps passes
    // that on and the packet is dropped.
    if (gt == std::string_view::npos) return std::nullopt;
    if (s[gt - 1] == '/') {
      at = gt + 1;
      continue;
    }
    // The tag name ends at a blank or at the '>' already found, so this search cannot fail. From
    // <exif:GPSLatitude> it yields the closing tag </exif:GPSLatitude>, and everything through
    // that tag is skipped.
    auto name_end = s.find_first_of(" \t\r\n>", open + 1);
    const std::string closing = "</" + std::string(s.substr(open + 1, name_end - open - 1)) + ">";
    const auto close = s.find(closing, open);
    if (close == std::string_view::npos) return std::nullopt;
    at = close + closing.size();
  }
  out.append(s.substr(at));
  return out;
}

// The attribute pass: every exif:GPS...="..." attribute with the blanks before it.
std::optional<std::string> drop_gps_attributes(std::string_view s) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const auto match = s.find("exif:GPS", at);
    if (match == std::string_view::npos) break;
    // Blanks before the attribute go with it, so removing one from the middle of a tag leaves a
    // single separator before the next.
    std::string_view before = s.substr(at, match - at);
    while (!before.empty() && (before.back() == ' ' || before.back() == '\t')) before.remove_suffix(1);
    out.append(before);
    const auto eq = s.find("=\"", match);
    if (eq == std::string_view::npos) return std::nullopt;
    const auto close = s.find('"', eq + 2);
    if (close == std::string_view::npos) return std::nullopt;
    at = close + 1;
  }
  out.append(s.substr(at));
  return out;
}

}  // namespace

// The length field counts its own two bytes but not the marker: a 32-byte payload is written with
// length 34, high byte first. The size check comes before any output, so a failure leaves out
// untouched.
Status write_jpeg_segment(Bytes& out, std::uint8_t marker, ByteView payload) {
  if (payload.size() > kMaxJpegPayload) return fail("JPEG segment exceeds 64 KB limit");
  const std::size_t length = payload.size() + 2;
  out.insert(out.end(), {0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length)});
  out.insert(out.end(), payload.begin(), payload.end());
  return {};
}

// A complete 26-byte little-endian TIFF: 8 header bytes, then one IFD with an entry count, a
// single 12-byte orientation entry and a zero next-IFD offset. An orientation outside 1 to 8 is
// written as 1.
Bytes minimal_orientation_tiff(std::uint16_t orientation) {
  const std::uint16_t o = (orientation >= 1 && orientation <= 8) ? orientation : 1;
  return {0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x12, 0x01, 0x03,
          0x00, 0x01, 0x00, 0x00, 0x00, std::uint8_t(o), std::uint8_t(o >> 8), 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
}

bool bytes_contain_gps(ByteView b) { return as_text(b).find("GPS") != std::string_view::npos; }

// Removes the GPS pointer (tag 0x8825) from the first IFD and zeroes the data it leads to. Bytes
// are overwritten or shifted within that IFD and the length stays the same, so offsets held by the
// remaining entries still point at their values. Structure is read from the untouched input while
// changes go to the copy.
Bytes strip_tiff_gps(ByteView block) {
  Bytes out(block.begin(), block.end());
  const auto e = tiff_header(block);
  if (!e) return out;
  const std::uint64_t n = block.size();
  const std::uint64_t ifd = e->u32(block.data() + 4);
  if (ifd + 2 > n) return out;
  const std::uint64_t k = e->u16(block.data() + ifd);
  const std::uint64_t x = ifd + 2 + 12 * k;
  if (x + 4 > n) return out;
  std::optional<std::uint64_t> h;
  for (std::uint64_t i = 0; i < k && !h; ++i)
    if (e->u16(block.data() + ifd + 2 + 12 * i) == 0x8825) h = ifd + 2 + 12 * i;
  if (!h) return out;
  const std::uint64_t g = e->u32(block.data() + *h + 8);
  if (g + 2 <= n) {
    const std::uint64_t m = e->u16(block.data() + g);
    const std::uint64_t t = g + 2 + 12 * m;
    if (t <= n) {
      for (std::uint64_t i = 0; i < m; ++i) {
        const std::uint8_t* p = block.data() + g + 2 + 12 * i;
        // Values of up to four bytes sit inside the entry and vanish with the directory below;
        // larger ones are stored elsewhere and need their own wipe. Three 8-byte rationals of a
        // latitude make 24 bytes at the offset. The 64-bit product cannot overflow.
        const std::uint64_t size = std::uint64_t{tiff_type_size(e->u16(p + 2))} * e->u32(p + 4);
        const std::uint64_t offset = e->u32(p + 8);
        if (size > 4 && fits(offset, size, n)) std::fill_n(out.begin() + offset, size, 0);
      }
      // Clears the count, the entries and the four-byte next-IFD field, clipped where the block
      // ends first.
      std::fill(out.begin() + g, out.begin() + std::min(t + 4, n), 0);
    }
  }
  // Later entries and the next-IFD field move down over the GPS pointer.
  std::copy(out.begin() + *h + 12, out.begin() + x + 4, out.begin() + *h);
  // The shift frees the last 12 bytes of the old IFD. With the IFD at 8 and five entries, x is 70:
  // the directory now ends at 62, and bytes 62 to 73 are cleared.
  std::fill(out.begin() + (x - 8), out.begin() + x + 4, 0);
  e->put16(out.data() + ifd, static_cast<std::uint16_t>(k - 1));
  return out;
}

// Returns the packet without its GPS properties, or nullopt when it is not valid UTF-8 or cannot
// be fully cleaned; callers then leave the packet out of the output.
std::optional<std::string> strip_xmp_gps(ByteView packet) {
  const std::string_view s = as_text(packet);
  if (!text::is_valid_utf8(s)) return std::nullopt;
  if (s.find("GPS") == std::string_view::npos) return std::string(s);
  // Elements go first: the attribute pass matches the bare text exif:GPS and would otherwise start
  // cutting inside element tags.
  const auto elements = drop_gps_elements(s);
  if (!elements) return std::nullopt;
  auto result = drop_gps_attributes(*elements);
  if (!result) return std::nullopt;
  // Neither pass handles a GPS property under another namespace prefix, so a leftover latitude or
  // longitude name rejects the packet.
  for (std::string_view left : {"exif:GPS", ":GPSLatitude", ":GPSLongitude"})
    if (result->find(left) != std::string::npos) return std::nullopt;
  return result;
}

// Walks the segments up to the first scan or end marker, deciding for each whether it is copied,
// rewritten or dropped, then appends the rest unchanged. The walk starts at byte 2 without
// checking the start marker, so callers must pass data already recognized as JPEG.
Result<Rewritten> clean_jpeg_container(ByteView b, const RewriteOptions& o) {
  Rewritten r;
  Bytes& out = r.bytes;
  // The extra 36 bytes are the minimal EXIF segment: 4 for marker and length, 6 for the prefix, 26
  // for the TIFF block.
  out.reserve(b.size() + 36);
  out.push_back(0xFF);
  out.push_back(0xD8);
  const bool needed = o.minimal_block();
  bool written = false;
  // Can be called at several points; the first call writes the block and later ones do nothing.
  auto write_minimal = [&]() -> Status {
    if (!needed || written) return {};
    written = true;
    Bytes payload(kExifPrefix.begin(), kExifPrefix.end());
    const Bytes block = minimal_orientation_tiff(o.orientation);
    payload.insert(payload.end(), block.begin(), block.end());
    return write_jpeg_segment(out, 0xE1, payload);
  };
  const bool all = o.mode == ExifCleanMode::All;
  std::uint64_t p = 2;
  std::optional<std::uint64_t> tail;
  const std::uint64_t n = b.size();
  while (p < n && b[p] == 0xFF) {
    // Any number of 0xFF fill bytes may precede a marker code; q ends up on the code itself.
    std::uint64_t q = p;
    while (q < n && b[q] == 0xFF) ++q;
    if (q >= n) break;
    const std::uint8_t m = b[q];
    if (m == 0xD9 || m == 0xDA) {
      tail = p;
      break;
    }
    // Restart markers and 0x01 stand alone, with no length field to read.
    if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) {
      out.push_back(0xFF);
      out.push_back(m);
      p = q + 1;
      if (n - p < 2) break;
      continue;
    }
    if (n - (q + 1) < 2) return fail("truncated JPEG segment length");
    const std::uint64_t length = be16(b.data() + q + 1);
    if (length < 2 || !fits(q + 1, length, n)) return fail("corrupt JPEG segment length");
    const ByteView payload = b.subspan(q + 3, length - 2);
    p = q + 1 + length;
    const bool app1 = m == 0xE1, app2 = m == 0xE2;
    // Tested before the mode, so keep_icc alone decides the profile's fate in both modes.
    if (app2 && is_icc_app2(payload)) {
      if (o.keep_icc) {
        TRY(write_jpeg_segment(out, m, payload));
        r.icc_preserved = true;
      }
    } else if (all) {
      // JFIF's APP0 is expected right after the start marker, so the orientation block follows it.
      // Without an APP0 the block goes ahead of the first other segment that is kept, such as a
      // quantization table.
      if (m == 0xE0) {
        TRY(write_jpeg_segment(out, m, payload));
        TRY(write_minimal());
      } else if (m == 0xEE) {
        // APP14 can carry the Adobe colour transform, which decoders need to interpret the
        // components correctly.
        TRY(write_jpeg_segment(out, m, payload));
      } else if (!(app2 || app1 || (m >= 0xE3 && m <= 0xED) || m == 0xEF || m == 0xFE)) {
        TRY(write_minimal());
        TRY(write_jpeg_segment(out, m, payload));
      }
    } else if (app1 && payload.size() >= 6 && starts_with(payload, kExifPrefix)) {
      Bytes rewritten(kExifPrefix.begin(), kExifPrefix.end());
      const Bytes block = strip_tiff_gps(payload.subspan(6));
      rewritten.insert(rewritten.end(), block.begin(), block.end());
      TRY(write_jpeg_segment(out, m, rewritten));
    } else if (const auto packet = app1 ? xmp_app1_packet(payload) : std::nullopt) {
      if (const auto cleaned = strip_xmp_gps(*packet)) {
        Bytes rewritten(kXmpIdentifier.begin(), kXmpIdentifier.end());
        rewritten.insert(rewritten.end(), cleaned->begin(), cleaned->end());
        TRY(write_jpeg_segment(out, m, rewritten));
      }
    } else if (app1 && payload.size() >= 35 && starts_with(payload, kExtendedXmpIdentifier)) {
      // Extended XMP splits one packet over several segments, so a portion is not edited: it is
      // copied whole or left out.
      if (!bytes_contain_gps(payload)) TRY(write_jpeg_segment(out, m, payload));
    } else {
      TRY(write_jpeg_segment(out, m, payload));
    }
    if (n - p < 2) break;
  }
  // Covers a file where no kept segment triggered the block; it has to be in place before the scan
  // data is appended.
  TRY(write_minimal());
  if (!tail) return fail("JPEG missing Start-of-Scan (SOS) marker");
  out.insert(out.end(), b.begin() + *tail, b.end());
  return r;
}

}  // namespace velmora::metadata
