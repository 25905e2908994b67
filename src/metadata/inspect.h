#pragma once
// The reading half of the metadata tool: format detection, the container walks, the text
// readers (XMP, IPTC, ICC names, PNG text, generation parameters) and the inspection report.
// Nothing here writes; every reader is a bounded forward pass over bytes in memory.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/result.h"
#include "metadata/bytes.h"
#include "metadata/request.h"

namespace velmora::metadata {

inline constexpr std::size_t kReportTextCap = 262'144;
inline constexpr std::string_view kUnsupportedFormat =
    "unsupported or unrecognized image format (expected JPEG, PNG, WebP, HEIC, or TIFF)";
inline constexpr std::string_view kXmpIdentifier{"http://ns.adobe.com/xap/1.0/\0", 29};
inline constexpr std::string_view kExtendedXmpIdentifier{"http://ns.adobe.com/xmp/extension/\0", 35};
inline constexpr std::string_view kPngXmpKeyword = "XML:com.adobe.xmp";

// Decoded (invalid UTF-8 replaced) and trimmed of Unicode white space.
std::string decode_trimmed(std::string_view bytes);
// Trimmed, then at most 262,144 bytes cut on a character boundary with a truncation note.
std::string truncate_report_text(std::string_view bytes);
// Longer than 120 bytes or holding a line feed.
bool is_multiline(std::string_view text);
bool detect_ai_parameters(std::string_view key, std::string_view text);

std::optional<ByteView> xmp_app1_packet(ByteView payload);
std::optional<std::size_t> itxt_text_offset(ByteView chunk);

void read_xmp_fields(std::string_view xmp, ExifContainerScan& scan);
void read_iptc_fields(ByteView iptc, ExifContainerScan& scan);
std::optional<std::string> icc_profile_description(ByteView profile);
// (keyword, text) of a compressed zTXt or iTXt chunk, decoded through the PNG reader.
std::optional<std::pair<std::string, std::string>> decode_png_text_chunk(std::string_view type, ByteView data);
// A JPEG comment: generation parameters or a comment item.
void read_jpeg_comment(std::string_view text, ExifContainerScan& scan);
// One kept PNG text pair, in file order.
void read_png_text(const std::string& keyword, std::string_view text, ExifContainerScan& scan);

bool is_orientation_only_exif(ByteView block);

std::optional<SourceFormat> detect_format(ByteView bytes);
ExifContainerScan scan_jpeg_container(ByteView bytes);
ExifContainerScan scan_png_container(ByteView bytes);
ExifContainerScan scan_webp_container(ByteView bytes);
ExifContainerScan scan_heif_container(ByteView bytes);
ExifContainerScan scan_tiff_container(ByteView bytes);

struct BoxHeader {
  std::uint64_t header = 0;
  std::string_view type;
  std::uint64_t end = 0;
};
std::optional<BoxHeader> read_box_header(ByteView bytes, std::uint64_t position, std::uint64_t end);

Result<ExifInspectReport> inspect_bytes(std::string_view path, ByteView bytes);
Result<ExifInspectReport> inspect_file(const std::string& path);

}  // namespace velmora::metadata
