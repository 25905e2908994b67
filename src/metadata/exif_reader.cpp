/*
 * Parses an EXIF block into a flat list of fields and converts their raw values to numbers on
 * request. read_file_exif locates the block for the file format and passes it to read_exif_block,
 * which follows the chain of top-level IFDs while IfdReader descends into the Exif, GPS and
 * Interop children. Parsing is strict: the first malformed IFD or field fails the whole read, and
 * no partial result is returned. Field values are taken as subspans of the block, so keep the file
 * bytes alive while the ExifData is in use.
 */
#include "metadata/exif_reader.h"

#include <cmath>
#include <set>

#include "core/text.h"

#include "imaging/exif.h"
#include "metadata/heif_boxes.h"

namespace velmora::metadata {

namespace {

// Limits the whole block, chained and nested IFDs together, because one seen set serves them all.
constexpr std::size_t kMaxIfds = 64;
constexpr std::uint16_t kExifPointer = 0x8769, kGpsPointer = 0x8825, kInteropPointer = 0xA005;

struct IfdReader {
  ByteView block;
  Endian e;
  ExifData& out;
  std::set<std::uint64_t> seen;

  // Reads one IFD's entries into `out`; answers the next-IFD offset.
  Result<std::uint32_t> read(std::uint64_t at, ExifContext context, std::uint16_t ifd) {
    // An offset may be visited once per block. This is what ends a chain or pointer that leads
    // back to an earlier IFD.
    if (!seen.insert(at).second) return fail("IFD loop");
    if (seen.size() > kMaxIfds) return fail("too many IFDs");
    if (!fits(at, 2, block.size())) return fail("IFD offset out of range");
    const std::uint16_t count = e.u16(block.data() + at);
    const std::uint64_t entries = at + 2;
    if (!fits(entries, 12ull * count + 4, block.size())) return fail("IFD runs past the block");
    std::vector<std::pair<std::uint32_t, ExifContext>> children;
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint8_t* p = block.data() + entries + 12ull * i;
      ExifField f{e.u16(p), e.u16(p + 2), e.u32(p + 4), context, ifd, {}};
      const std::uint32_t unit = tiff_type_size(f.type);
      if (unit == 0) return fail("unknown field type");
      // Widened to 64 bits before multiplying, so a huge count cannot wrap to a small size and
      // pass the range check.
      const std::uint64_t size = std::uint64_t{unit} * f.count;
      if (size <= 4) {
        f.value = block.subspan(entries + 12ull * i + 8, size);
      } else {
        const std::uint32_t offset = e.u32(p + 8);
        if (!fits(offset, size, block.size())) return fail("field value out of range");
        f.value = block.subspan(offset, size);
      }
      out.fields.push_back(f);
      // Only a single 4-byte value can be an offset; this also guarantees the four bytes read
      // below.
      const bool pointer_type = (f.type == 4 || f.type == 13) && f.count == 1;
      if (context == ExifContext::Tiff && pointer_type && f.tag == kExifPointer)
        children.emplace_back(e.u32(f.value.data()), ExifContext::Exif);
      if (context == ExifContext::Tiff && pointer_type && f.tag == kGpsPointer)
        children.emplace_back(e.u32(f.value.data()), ExifContext::Gps);
      if (context == ExifContext::Exif && pointer_type && f.tag == kInteropPointer)
        children.emplace_back(e.u32(f.value.data()), ExifContext::Interop);
    }
    const std::uint32_t next = e.u32(block.data() + entries + 12ull * count);
    // Children are read after all entries, so a parent's fields come first in the list. They
    // inherit the parent's IFD number, and their own next offset is ignored.
    for (const auto& [offset, child] : children) TRY(read(offset, child, ifd));
    return next;
  }
};

}  // namespace

// Returns the first match, or null. The pointer goes into the fields vector, so it is invalid once
// that vector grows or is destroyed.
const ExifField* ExifData::find(std::uint16_t ifd, ExifContext context, std::uint16_t tag) const {
  for (const auto& f : fields)
    if (f.ifd == ifd && f.context == context && f.tag == tag) return &f;
  return nullptr;
}

std::optional<std::uint64_t> ExifData::uint_value(const ExifField& f, std::uint32_t index) const {
  if (index >= f.count) return std::nullopt;
  const std::uint8_t* p = f.value.data();
  switch (f.type) {
    case 1: case 7: return p[index];
    case 3: return endian.u16(p + 2 * index);
    case 4: case 13: return endian.u32(p + 4 * index);
    default: return std::nullopt;
  }
}

// Leaves the division to the caller, so a zero denominator arrives unchanged.
std::optional<std::pair<double, double>> ExifData::rational(const ExifField& f, std::uint32_t index) const {
  if ((f.type != 5 && f.type != 10) || index >= f.count) return std::nullopt;
  const std::uint8_t* p = f.value.data() + 8 * index;
  if (f.type == 5) return std::pair<double, double>{endian.u32(p), endian.u32(p + 4)};
  return std::pair<double, double>{static_cast<std::int32_t>(endian.u32(p)), static_cast<std::int32_t>(endian.u32(p + 4))};
}

Result<ExifData> read_exif_block(ByteView block) {
  const auto e = tiff_header(block);
  if (!e) return fail("not a TIFF structure");
  ExifData data;
  data.endian = *e;
  IfdReader reader{block, *e, data, {}};
  std::uint32_t next = e->u32(block.data() + 4);
  // IFD numbers follow the chain from 0. A first offset of 0 gives an empty but successful result.
  for (std::uint16_t ifd = 0; next != 0; ++ifd) next = TRY(reader.read(next, ExifContext::Tiff, ifd));
  return data;
}

Result<ExifData> read_file_exif(ByteView file, SourceFormat format) {
  std::optional<ByteView> block;
  switch (format) {
    case SourceFormat::Tiff: block = file; break;
    case SourceFormat::Heic: block = heif_exif_block(file, read_heif_meta(file)); break;
    default: block = imaging::find_exif_block(file); break;
  }
  if (!block) return fail("no EXIF data");
  // Offsets in the block count from the TIFF header, so the prefix must go before parsing.
  if (starts_with(*block, std::string_view("Exif\0\0", 6))) block = block->subspan(6);
  return read_exif_block(*block);
}

std::optional<double> gps_coordinate_degrees(const ExifField& f, const ExifData& data,
                                             std::optional<std::string> reference) {
  if (f.type != 5 || f.count < 3) return std::nullopt;
  double parts[3];
  for (std::uint32_t i = 0; i < 3; ++i) {
    const auto r = data.rational(f, i);
    parts[i] = r->first / r->second;
    // A zero denominator has produced an infinity or NaN by now, and the whole coordinate is
    // rejected.
    if (!std::isfinite(parts[i])) return std::nullopt;
  }
  // Signs in the parts are dropped; only the reference decides the hemisphere. 40, 30 and 36 give
  // 40 + 0.5 + 0.01 = 40.51, and -40.51 with reference S.
  double degrees = std::abs(parts[0]) + std::abs(parts[1]) / 60.0 + std::abs(parts[2]) / 3600.0;
  if (reference) {
    std::string_view ref = text::trim_unicode(*reference);
    while (!ref.empty() && ref.front() == '"') ref.remove_prefix(1);
    while (!ref.empty() && ref.back() == '"') ref.remove_suffix(1);
    if (!ref.empty() && (ref[0] == 'S' || ref[0] == 'W' || ref[0] == 's' || ref[0] == 'w')) degrees = -degrees;
  }
  return degrees;
}

}  // namespace velmora::metadata
