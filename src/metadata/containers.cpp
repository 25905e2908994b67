// The container walks of the inspection: each finds and measures the metadata carriers of one
// format. A truncated or impossible structure ends the walk of that structure, never the
// inspection.

#include <algorithm>

#include <fmt/format.h>

#include "core/text.h"
#include "metadata/heif_boxes.h"
#include "metadata/inspect.h"
#include "metadata/png_reader.h"

namespace velmora::metadata {

namespace {

// The lengths are given explicitly because the literals contain NUL bytes. Built from the pointer
// alone, the first view would end after four characters and lose its two NULs.
constexpr std::string_view kExifPrefix{"Exif\0\0", 6};
constexpr std::string_view kPhotoshop{"Photoshop 3.0\0", 14};
constexpr std::string_view kIccSignature{"ICC_PROFILE\0", 12};

// Sets removable even when the size is 0, so the flag records that a carrier exists and not that
// it has bytes.
void add_removable(ExifContainerScan& scan, std::uint64_t size) {
  scan.metadata_bytes = sat_add(scan.metadata_bytes, size);
  scan.removable = true;
}

// Expects the bytes after the 14-byte Photoshop signature. A resource is a 4-byte marker, a 2-byte
// id, a length-prefixed name, a 4-byte size and the data. Only id 0x0404 is read, for its IPTC
// fields. Nothing is added to the byte total here, because the caller has already counted the
// whole segment.
void walk_photoshop_resources(ByteView p, ExifContainerScan& scan) {
  std::uint64_t at = 0;
  while (p.size() - at >= 12) {
    if (!equals_at(p, at, "8BIM")) return;
    const std::uint16_t id = be16(p.data() + at + 4);
    const std::uint64_t name_len = p[at + 6];
    // The length byte and the name together are padded to an even size: an empty name takes 2
    // bytes, a 3-byte name 4, a 4-byte name 6.
    const std::uint64_t name_total = (1 + name_len + 1) & ~std::uint64_t{1};
    const std::uint64_t size_at = at + 6 + name_total;
    if (!fits(size_at, 4, p.size())) return;
    const std::uint64_t size = be32(p.data() + size_at);
    const std::uint64_t data = size_at + 4;
    if (!fits(data, size, p.size())) return;
    if (id == 0x0404) read_iptc_fields(p.subspan(data, size), scan);
    at = data + size + (size & 1);
    // The pad byte of an odd-sized last resource may be absent, which puts the position one past
    // the end. The unsigned subtraction in the loop condition would then wrap to a huge value and
    // the walk would read on.
    if (at > p.size()) return;
  }
}

// Sorts one segment by its marker into removable metadata, colour profile or neither. The counted
// size includes the marker and length bytes, while payload starts after them. Profile chunks are
// only collected in icc, since they can be joined once the walk has seen them all.
void jpeg_segment(std::uint8_t m, ByteView payload, std::uint64_t counted, ExifContainerScan& scan,
                  std::vector<std::pair<std::uint8_t, ByteView>>& icc) {
  if (m == 0xE1) {
    if (payload.size() >= 6 && starts_with(payload, kExifPrefix)) {
      if (!is_orientation_only_exif(payload.subspan(6))) add_removable(scan, counted);
    } else if (const auto packet = xmp_app1_packet(payload)) {
      add_removable(scan, counted);
      scan.text_metadata = true;
      read_xmp_fields(text::to_valid_utf8(as_text(*packet)), scan);
      scan.container_tags.push_back({"Container", "APP1", "XMP", fmt::format("{} bytes", packet->size())});
    } else if (starts_with(payload, kExtendedXmpIdentifier)) {
      add_removable(scan, counted);
      scan.text_metadata = true;
    } else {
      add_removable(scan, counted);
    }
  } else if (m == 0xE2) {
    if (payload.size() >= 14 && starts_with(payload, kIccSignature)) {
      scan.has_profile = true;
      // The 14 bytes are the 12-byte signature, a sequence number and a chunk count; what follows
      // is profile data. The sequence number at index 12 becomes the sort key.
      scan.profile_bytes = sat_add(scan.profile_bytes, payload.size() - 14);
      icc.emplace_back(payload[12], payload.subspan(14));
    } else {
      add_removable(scan, counted);
    }
  } else if ((m >= 0xE3 && m <= 0xEC) || m == 0xEF) {
    // Markers 0xE0 and 0xEE match no branch of this chain, so they are not reported as removable.
    add_removable(scan, counted);
  } else if (m == 0xED) {
    add_removable(scan, counted);
    scan.text_metadata = true;
    // The first test keeps the subtraction of 14 from wrapping on a short payload; the 12 is the
    // smallest remainder the resource walk will look at.
    if (payload.size() > 13 && starts_with(payload, kPhotoshop) && payload.size() - 14 >= 12)
      walk_photoshop_resources(payload.subspan(14), scan);
    scan.container_tags.push_back({"Container", "APP13", "IPTC / Photoshop IRB", fmt::format("{} bytes", payload.size())});
  } else if (m == 0xFE) {
    add_removable(scan, counted);
    const std::string text = decode_trimmed(as_text(payload));
    if (!text.empty()) {
      read_jpeg_comment(text, scan);
      scan.container_tags.push_back({"Container", "COM", "Comment", truncate_report_text(text)});
    }
  }
}

}  // namespace

// True only for a block whose first IFD has a single entry, tag 274, and no following IFD. The
// scans leave such a block out of the removable total. The minimum of 26 is the 8-byte header, a
// 2-byte count, one 12-byte entry and the 4-byte next offset. A block that cannot be parsed gives
// false and so does count as removable.
bool is_orientation_only_exif(ByteView b) {
  if (b.size() < 26) return false;
  const auto e = tiff_header(b);
  if (!e) return false;
  const std::uint64_t ifd = e->u32(b.data() + 4);
  if (ifd + 18 > b.size()) return false;
  return e->u16(b.data() + ifd) == 1 && e->u16(b.data() + ifd + 2) == 274 && e->u32(b.data() + ifd + 14) == 0;
}

// Starts after the two-byte start marker and stops at the first scan header (0xDA) or the end
// marker (0xD9), so compressed image data is never taken for segments.
ExifContainerScan scan_jpeg_container(ByteView b) {
  ExifContainerScan scan;
  std::vector<std::pair<std::uint8_t, ByteView>> icc;
  std::uint64_t at = 2;
  while (at < b.size() && b[at] == 0xFF) {
    while (at < b.size() && b[at] == 0xFF) ++at;
    if (at >= b.size()) break;
    const std::uint8_t m = b[at++];
    if (m == 0xD9 || m == 0xDA) break;
    // Restart markers and 0x01 stand alone. Reading a length after them would misplace every later
    // segment.
    if ((m >= 0xD0 && m <= 0xD7) || m == 0x01) continue;
    if (b.size() - at < 2) break;
    // The length includes its own two bytes but not the marker: a length of 16 means 14 payload
    // bytes and 18 counted bytes. A value below 2 would make the payload size wrap.
    const std::uint64_t length = be16(b.data() + at);
    if (length < 2 || !fits(at, length, b.size())) break;
    jpeg_segment(m, b.subspan(at + 2, length - 2), length + 2, scan, icc);
    at += length;
    if (b.size() - at < 2) break;
  }
  // A profile may be split over segments stored in any order, so the parts are sorted by sequence
  // number and joined before the name is read. Parts with equal numbers keep their file order.
  std::stable_sort(icc.begin(), icc.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  Bytes profile;
  for (const auto& [seq, data] : icc) profile.insert(profile.end(), data.begin(), data.end());
  if (!icc.empty()) scan.profile_name = icc_profile_description(profile);
  return scan;
}

// Text chunks are gathered during the walk and interpreted after it, once the profile is settled.
// The minimum of 20 is the 8-byte signature plus one empty 12-byte chunk.
ExifContainerScan scan_png_container(ByteView b) {
  ExifContainerScan scan;
  if (b.size() < 20) return scan;
  std::vector<std::pair<std::string, std::string>> texts;
  std::uint64_t at = 8;
  while (b.size() - at >= 12) {
    const std::uint64_t length = be32(b.data() + at);
    if (!fits(at + 8, length + 4, b.size())) break;
    const std::string_view type = as_text(b.subspan(at + 4, 4));
    const ByteView data = b.subspan(at + 8, length);
    const std::uint64_t counted = length + 12;
    // Advance before looking at the type, because the iTXt branch may continue early and would
    // otherwise visit the same chunk forever.
    at += counted;
    const auto nul = as_text(data).find('\0');
    const std::string_view keyword = as_text(data).substr(0, nul == std::string_view::npos ? data.size() : nul);
    if (type == "acTL") {
      scan.animated = true;
    } else if (type == "eXIf") {
      if (!is_orientation_only_exif(data)) add_removable(scan, counted);
    } else if (type == "iCCP") {
      scan.has_profile = true;
      scan.profile_bytes = sat_add(scan.profile_bytes, length);
      if (auto name = decode_trimmed(keyword); !name.empty()) scan.profile_name = std::move(name);
    } else if (type == "iTXt") {
      add_removable(scan, counted);
      if (nul == std::string_view::npos) continue;
      // The byte after the keyword's NUL is the compression flag. Nonzero sends the chunk through
      // the decoder; zero lets the text be taken directly from its offset.
      if (nul + 1 < data.size() && data[nul + 1] != 0) {
        if (auto kt = decode_png_text_chunk(type, data)) texts.push_back(std::move(*kt));
      } else if (const auto off = itxt_text_offset(data)) {
        texts.emplace_back(text::to_valid_utf8(keyword), text::to_valid_utf8(as_text(data.subspan(*off))));
      }
    } else if (type == "tEXt") {
      add_removable(scan, counted);
      // tEXt bodies are Latin-1, so each byte is a code point of its own: 0xE9 becomes the two
      // UTF-8 bytes C3 A9.
      std::string body;
      if (nul != std::string_view::npos)
        for (unsigned char c : as_text(data.subspan(nul + 1))) text::append_utf8(body, c);
      texts.emplace_back(text::to_valid_utf8(keyword), std::move(body));
    } else if (type == "tIME") {
      add_removable(scan, counted);
      if (length == 7)
        scan.container_tags.push_back({"Container", "tIME", "ModifyTime",
                                       fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", be16(data.data()),
                                                   data[2], data[3], data[4], data[5], data[6])});
    } else if (type == "zTXt") {
      add_removable(scan, counted);
      if (auto kt = decode_png_text_chunk(type, data)) texts.push_back(std::move(*kt));
    }
  }
  // A name found inside the decoded profile replaces the one from the iCCP keyword; without one,
  // the keyword stays.
  if (const auto profile = png_icc_profile(b)) {
    scan.has_profile = true;
    if (auto name = icc_profile_description(*profile)) scan.profile_name = std::move(name);
  }
  for (const auto& [keyword, text] : texts) read_png_text(keyword, text, scan);
  return scan;
}

ExifContainerScan scan_webp_container(ByteView b) {
  ExifContainerScan scan;
  if (b.size() < 20) return scan;
  std::uint64_t at = 12;
  while (b.size() - at >= 8) {
    const std::string_view fourcc = as_text(b.subspan(at, 4));
    const std::uint64_t size = le32(b.data() + at + 4);
    if (!fits(at + 8, size, b.size())) break;
    const ByteView data = b.subspan(at + 8, size);
    // RIFF pads odd payloads to an even length: a size of 5 counts as 5 + 8 + 1 = 14 bytes.
    const std::uint64_t counted = size + 8 + (size & 1);
    at += counted;
    if (fourcc == "ANIM") {
      scan.animated = true;
    } else if (fourcc == "VP8X") {
      if (size > 9 && (data[0] & 0x02)) scan.animated = true;
    } else if (fourcc == "EXIF") {
      // Some EXIF chunks carry the JPEG prefix. It has to go first, since the orientation check
      // expects the TIFF header at byte 0.
      const ByteView block = starts_with(data, kExifPrefix) ? data.subspan(6) : data;
      if (!is_orientation_only_exif(block)) add_removable(scan, counted);
    } else if (fourcc == "ICCP") {
      scan.has_profile = true;
      scan.profile_bytes = sat_add(scan.profile_bytes, size);
      scan.profile_name = icc_profile_description(data);
    } else if (fourcc == "XMP ") {
      add_removable(scan, counted);
      scan.text_metadata = true;
      read_xmp_fields(text::to_valid_utf8(as_text(data)), scan);
      scan.container_tags.push_back({"Container", "XMP", "XMP", fmt::format("{} bytes", size)});
    }
    // A missing final pad byte can leave the position past the end, where the loop's unsigned
    // subtraction would wrap.
    if (at > b.size()) break;
  }
  return scan;
}

ExifContainerScan scan_heif_container(ByteView b) {
  ExifContainerScan scan;
  const HeifMeta meta = read_heif_meta(b);
  scan.spatial_extent = meta.extent;
  for (const ByteView profile : meta.profiles) {
    scan.has_profile = true;
    // Takes the largest profile, not the sum, unlike the PNG and WebP walks. The first profile
    // that yields a description supplies the name.
    scan.profile_bytes = std::max<std::uint64_t>(scan.profile_bytes, profile.size());
    if (!scan.profile_name) scan.profile_name = icc_profile_description(profile);
  }
  auto is_in = [](const std::vector<std::uint32_t>& ids, std::uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  for (const auto& loc : meta.locations) {
    if (is_in(meta.exif_items, loc.id)) add_removable(scan, loc.length);
    if (!is_in(meta.xmp_items, loc.id)) continue;
    add_removable(scan, loc.length);
    scan.text_metadata = true;
    // An item whose range lies outside the file is still counted and listed; only the reading of
    // its fields is skipped.
    if (fits(loc.offset, loc.length, b.size()))
      read_xmp_fields(text::to_valid_utf8(as_text(b.subspan(loc.offset, loc.length))), scan);
    scan.container_tags.push_back({"Container", "XMP", "XMP", fmt::format("{} bytes", loc.length)});
  }
  return scan;
}

// Looks at the entries of the first IFD only; later IFDs and the ones behind pointers are not
// entered.
ExifContainerScan scan_tiff_container(ByteView b) {
  ExifContainerScan scan;
  const auto e = tiff_header(b);
  if (!e) return scan;
  const std::uint64_t ifd = e->u32(b.data() + 4);
  if (!fits(ifd, 2, b.size())) return scan;
  // The count is limited to 512 and to the entries that fit: with 100 bytes and the IFD at 8, (100
  // - 8 - 2) / 12 allows 7.
  const std::uint64_t count = std::min<std::uint64_t>({e->u16(b.data() + ifd), 512, (b.size() - ifd - 2) / 12});
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* p = b.data() + ifd + 2 + 12 * i;
    const std::uint16_t tag = e->u16(p), type = e->u16(p + 2);
    const std::uint64_t n = e->u32(p + 4);
    const std::uint32_t unit = tiff_type_size(type);
    const std::uint64_t size = unit ? n * unit : n;
    // A value of up to four bytes sits in the entry itself, at its byte 8; a larger one is reached
    // through the offset stored there.
    const std::uint64_t offset = size <= 4 ? ifd + 2 + 12 * i + 8 : e->u32(p + 8);
    const bool inside = fits(offset, size, b.size());
    switch (tag) {
      case 0x010E: case 0x010F: case 0x0110: case 0x0131: case 0x0132: case 0x013B: case 0x8298: case 0x8769:
      case 0x8825:
        // Counts at least the 12 bytes of the entry. For the pointers 0x8769 and 0x8825 that is
        // the entry alone, not the IFD it leads to.
        add_removable(scan, std::max<std::uint64_t>(size, 12));
        break;
      case 0x02BC:
        add_removable(scan, size);
        scan.text_metadata = true;
        if (size != 0 && inside) read_xmp_fields(text::to_valid_utf8(as_text(b.subspan(offset, size))), scan);
        scan.container_tags.push_back({"Container", "0x02BC", "XMP", fmt::format("{} bytes", size)});
        break;
      case 0x83BB:
        add_removable(scan, size);
        scan.text_metadata = true;
        if (inside) read_iptc_fields(b.subspan(offset, size), scan);
        break;
      case 0x8649:
        add_removable(scan, size);
        scan.text_metadata = true;
        break;
      case 0x8773:
        if (size != 0 && inside) {
          scan.has_profile = true;
          scan.profile_bytes = size;
          scan.profile_name = icc_profile_description(b.subspan(offset, size));
        }
        break;
      default: break;
    }
  }
  return scan;
}

}  // namespace velmora::metadata
