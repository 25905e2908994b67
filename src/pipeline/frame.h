#pragma once
// Both ends of one pipeline input: the source decoded into the working frame, the final frame
// encoded in the chosen format, and the path the output goes to by the name template.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/paths.h"
#include "core/result.h"
#include "core/work_limiter.h"
#include "imaging/encode.h"
#include "imaging/image.h"
#include "imaging/source_format.h"
#include "pipeline/report.h"
#include "pipeline/request.h"

namespace velmora::pipeline {

struct PipelineFrame {
  imaging::RgbaImage image;            // straight alpha
  imaging::OptionalBytes icc_profile;  // only for a wide-gamut source kept as it is
  imaging::OptionalBytes exif;         // only with keepMetadata
  std::vector<PipelineWarning> warnings;
  bool cutout = false;  // the alpha is a background-removal mask a white-background step may reuse
  imaging::SourceFormat source_format = imaging::SourceFormat::Jpeg;
  std::uint32_t source_width = 0, source_height = 0;
  std::uint64_t bytes_in = 0;
  WorkLimiter::Permit work;  // this input's share of the process's image work
};

struct EncodedFrame {
  imaging::Bytes bytes;
  std::vector<PipelineWarning> warnings;
  std::optional<std::uint8_t> quality;
  bool lossless = false;
  imaging::OutputFormat format = imaging::OutputFormat::Jpeg;
};

Result<PipelineFrame> decode_source_frame(const ResolvedPath& path, bool uses_ai, bool keep_metadata);

Result<EncodedFrame> encode_frame_output(const PipelineFrame& frame, const PipelineOutputConfig& output,
                                         imaging::Rgb matte);

// The format "original" and the others resolve to for this final frame.
imaging::OutputFormat resolve_output_format(PipelineOutputFormat format, imaging::SourceFormat source,
                                            const imaging::RgbaImage& image);

// `now_seconds` is the clock's reading for "{date}" (seconds since the Unix epoch).
Result<std::filesystem::path> resolve_output_path(const std::string& input, std::size_t index, std::uint32_t width,
                                                  std::uint32_t height, imaging::OutputFormat format,
                                                  const PipelineOutputConfig& output, std::int64_t now_seconds);

// Trimmed, "/", ":", "\" and NUL replaced by "_", trimmed again, leading and trailing dots
// stripped; the fallback when nothing is left.
std::string sanitize_file_component(std::string_view text, std::string_view fallback);

// "YYYY-MM-DD" in UTC; 0 for a clock before the epoch.
std::string utc_date_text(std::int64_t seconds);

}  // namespace velmora::pipeline
