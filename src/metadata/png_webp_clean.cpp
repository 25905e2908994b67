// PNG and WebP rewrites: kept chunks are copied byte for byte (PNG keeps their CRCs), metadata
// chunks dropped or rewritten; a WebP gets a freshly built RIFF header and extended header.

#include <tuple>

#include "metadata/clean.h"
#include "metadata/inspect.h"
#include "metadata/png_reader.h"

namespace velmora::metadata {

namespace {

constexpr std::string_view kExifPrefix{"Exif\0\0", 6};

// In All mode these chunks share the profile's fate: clean_png_container copies them only when
// keep_icc is set.
bool is_colour_chunk(std::string_view t) {
  return t == "sRGB" || t == "gAMA" || t == "cHRM" || t == "cICP" || t == "cLLI" || t == "mDCV";
}

// The fate of an XMP iTXt chunk in gpsOnly: copied, dropped, or rewritten with its packet cleaned.
Status png_xmp_gps_only(Bytes& out, ByteView chunk, ByteView data) {
  // The keyword and its null take 18 bytes, so the compression flag is at 18. Flag, method and two
  // empty terminated strings bring the smallest well-formed chunk to 22 bytes; testing the size
  // first keeps data[18] in range.
  const bool compressed = data.size() < 22 || data[18] != 0;
  if (compressed) {
    if (!bytes_contain_gps(data)) out.insert(out.end(), chunk.begin(), chunk.end());
    return {};
  }
  const auto text_at = itxt_text_offset(data);
  if (!text_at) {
    if (!bytes_contain_gps(data)) out.insert(out.end(), chunk.begin(), chunk.end());
    return {};
  }
  const auto packet = strip_xmp_gps(data.subspan(*text_at));
  // A packet that cannot be cleaned drops the chunk and is not an error.
  if (!packet) return {};
  // Everything before the text (keyword, flags, language, translated keyword) is carried over;
  // write_png_chunk supplies the new length and CRC.
  Bytes rewritten(data.begin(), data.begin() + *text_at);
  rewritten.insert(rewritten.end(), packet->begin(), packet->end());
  return write_png_chunk(out, "iTXt", rewritten);
}

// RIFF chunks are padded to even length, but the size field excludes the pad: 5 data bytes are
// written with size 5 and take 14 bytes in all.
void put_webp_chunk(Bytes& out, std::string_view fourcc, ByteView data) {
  out.insert(out.end(), fourcc.begin(), fourcc.end());
  put_le32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() & 1) out.push_back(0);
}

// Both members view the input file, so it must outlive the list.
struct WebpChunk {
  std::string_view fourcc;
  ByteView data;
};

// The stored frame size from a lossy key frame or a lossless header.
std::optional<std::pair<std::uint32_t, std::uint32_t>> frame_size(const std::vector<WebpChunk>& chunks) {
  for (const auto& c : chunks) {
    const ByteView d = c.data;
    // After the three-byte frame tag and the start code come two 16-bit fields, each with the
    // dimension in its low 14 bits and a scaling hint above.
    if (c.fourcc == "VP8 " && d.size() >= 10 && d[3] == 0x9D && d[4] == 0x01 && d[5] == 0x2A)
      return std::pair<std::uint32_t, std::uint32_t>{le16(d.data() + 6) & 0x3FFFu, le16(d.data() + 8) & 0x3FFFu};
    if (c.fourcc == "VP8L" && d.size() >= 5 && d[0] == 0x2F) {
      // Lossless headers pack both sides minus one into 14 bits each: 640 by 480 is stored as 639
      // and 479.
      const std::uint32_t bits = le32(d.data() + 1);
      return std::pair<std::uint32_t, std::uint32_t>{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
  }
  return std::nullopt;
}

}  // namespace

// Callers pass a four-character type; the CRC is computed here, so rewritten data gets a matching
// one.
Status write_png_chunk(Bytes& out, std::string_view type, ByteView data) {
  if (data.size() > 0xFFFFFFFFull) return fail("PNG chunk exceeds 4 GB limit");
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, png_crc(type, data));
  return {};
}

// Copies the 8-byte signature unchecked, so the input must already be recognized as PNG. Input too
// short for one chunk after it returns the signature alone.
Result<Rewritten> clean_png_container(ByteView b, const RewriteOptions& o) {
  Rewritten r;
  Bytes& out = r.bytes;
  out.assign(b.begin(), b.begin() + 8);
  if (b.size() < 20) return r;
  // 38 bytes is the minimal eXIf chunk: 12 of framing around the 26-byte TIFF block.
  out.reserve(b.size() + 38);
  const bool all = o.mode == ExifCleanMode::All;
  // Starts out true when no block is wanted, so the IHDR branch needs just one test.
  bool minimal_written = !o.minimal_block();
  std::uint64_t p = 8;
  for (;;) {
    const std::uint64_t length = be32(b.data() + p);
    // The 12 is length, type and CRC. This check must precede the views below, and the 64-bit sum
    // cannot wrap.
    if (!fits(p, 12 + length, b.size())) return fail("truncated PNG chunk");
    const std::uint64_t e = p + 12 + length;
    const std::string_view type = as_text(b.subspan(p + 4, 4));
    const ByteView chunk = b.subspan(p, 12 + length);
    const ByteView data = b.subspan(p + 8, length);
    auto copy = [&] { out.insert(out.end(), chunk.begin(), chunk.end()); };
    if (type == "iCCP") {
      if (o.keep_icc) {
        copy();
        r.icc_preserved = true;
      }
    } else if (all) {
      if (type == "IHDR") {
        copy();
        // IHDR has to be the first chunk, so directly behind it is the earliest place for the
        // orientation block.
        if (!minimal_written) {
          TRY(write_png_chunk(out, "eXIf", minimal_orientation_tiff(o.orientation)));
          minimal_written = true;
        }
      } else if (type == "eXIf" || type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "tIME") {
      } else if (!is_colour_chunk(type) || o.keep_icc) {
        copy();
      }
    } else if (type == "eXIf") {
      TRY(write_png_chunk(out, "eXIf", strip_tiff_gps(data)));
    } else if (type == "iTXt" && data.size() >= 18 && starts_with(data, std::string_view("XML:com.adobe.xmp\0", 18))) {
      TRY(png_xmp_gps_only(out, chunk, data));
    } else {
      copy();
    }
    p = e;
    // Ends once the remainder cannot hold an empty chunk; such a short remainder is not copied.
    if (!fits(p, 12, b.size())) break;
  }
  return r;
}

// Collects the surviving chunks first and writes afterwards, because the extended header comes
// first in the file yet its flags depend on what was kept.
Result<Rewritten> clean_webp_container(ByteView b, const RewriteOptions& o, std::uint32_t width,
                                       std::uint32_t height) {
  const bool all = o.mode == ExifCleanMode::All;
  std::optional<ByteView> vp8x, icc;
  std::optional<Bytes> exif, xmp;
  std::vector<WebpChunk> kept;
  if (b.size() >= 20) {
    std::uint64_t p = 12;
    while (fits(p, 8, b.size())) {
      const std::string_view fourcc = as_text(b.subspan(p, 4));
      const std::uint64_t size = le32(b.data() + p + 4);
      if (!fits(p + 8, size, b.size())) return fail("truncated WebP chunk");
      const ByteView data = b.subspan(p + 8, size);
      // Skips the pad byte of odd sizes. The bounds check above leaves it out, so a final odd
      // chunk without its pad is accepted.
      p += 8 + size + (size & 1);
      if (fourcc == "VP8X" && size >= 10) {
        vp8x = data;
      } else if (fourcc == "ICCP") {
        if (o.keep_icc) icc = data;
      } else if (fourcc == "EXIF") {
        if (all) continue;
        const bool prefixed = data.size() >= 6 && starts_with(data, kExifPrefix);
        // Keeps the form the file used: with the prefix it is copied in front, otherwise the range
        // is empty and the block starts as bare TIFF.
        Bytes block(prefixed ? kExifPrefix.begin() : kExifPrefix.end(), kExifPrefix.end());
        const Bytes stripped = strip_tiff_gps(prefixed ? data.subspan(6) : data);
        block.insert(block.end(), stripped.begin(), stripped.end());
        exif = std::move(block);
      } else if (fourcc == "XMP ") {
        if (all) continue;
        if (auto packet = strip_xmp_gps(data)) xmp = Bytes(packet->begin(), packet->end());
      } else {
        kept.push_back({fourcc, data});
      }
    }
  }
  // Replaces any EXIF gathered above, so the output holds one EXIF chunk at most.
  if (o.minimal_block()) exif = minimal_orientation_tiff(o.orientation);
  bool alpha = false, animation = false;
  for (const auto& c : kept) {
    alpha |= c.fourcc == "ALPH";
    animation |= c.fourcc == "ANIM" || c.fourcc == "ANMF";
  }
  // A lone image chunk with nothing beside it needs no extended header, even if the input had one.
  const bool simple = !icc && !exif && !xmp && !alpha && !animation && kept.size() == 1 &&
                      (kept[0].fourcc == "VP8 " || kept[0].fourcc == "VP8L");
  Rewritten r;
  Bytes& out = r.bytes;
  out.reserve(b.size() + 64);
  out.insert(out.end(), {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'});
  if (!simple) {
    Bytes header(10, 0);
    // The mask clears the ICC, EXIF and XMP bits, which are then set again from what survived.
    // Input flags 0x2C with just the profile kept become 0x00, then 0x20.
    std::uint8_t flags = vp8x ? ((*vp8x)[0] & 0xD3) : 0;
    if (icc) flags |= 0x20;
    if (alpha) flags |= 0x10;
    if (exif) flags |= 0x08;
    if (xmp) flags |= 0x04;
    if (animation) flags |= 0x02;
    header[0] = flags;
    if (vp8x) {
      // Reserved bytes and canvas size come from the original header unchanged.
      std::copy(vp8x->begin() + 1, vp8x->begin() + 10, header.begin() + 1);
    } else {
      // The report gives the upright size; the canvas is the stored one.
      if (o.orientation >= 5 && o.orientation <= 8) std::swap(width, height);
      // With a side still unknown, the size stored in the image data is used instead.
      if (width == 0 || height == 0) {
        const auto stored = frame_size(kept);
        if (!stored || stored->first == 0 || stored->second == 0) return fail("cannot determine WebP canvas size");
        std::tie(width, height) = *stored;
      }
      // The canvas is stored minus one as 24-bit little-endian values: width 4000 becomes 3999, or
      // 9F 0F 00.
      const std::uint32_t cw = width - 1, ch = height - 1;
      for (int i = 0; i < 3; ++i) {
        header[4 + i] = std::uint8_t(cw >> (8 * i));
        header[7 + i] = std::uint8_t(ch >> (8 * i));
      }
    }
    put_webp_chunk(out, "VP8X", header);
  }
  // The container format places the profile before the image data and EXIF and XMP after it; the
  // kept chunks stay in file order.
  if (icc) {
    put_webp_chunk(out, "ICCP", *icc);
    r.icc_preserved = true;
  }
  for (const auto& c : kept) put_webp_chunk(out, c.fourcc, c.data);
  if (exif) put_webp_chunk(out, "EXIF", *exif);
  if (xmp) put_webp_chunk(out, "XMP ", *xmp);
  // The RIFF size excludes the tag and the size field itself, so a 120-byte file stores 112. It
  // overwrites the four zeros written at the start.
  const std::uint64_t riff = out.size() - 8;
  if (riff > 0xFFFFFFFFull) return fail("WebP output exceeds 4 GB limit");
  for (int i = 0; i < 4; ++i) out[4 + i] = std::uint8_t(riff >> (8 * i));
  return r;
}

}  // namespace velmora::metadata
