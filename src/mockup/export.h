#pragma once
// The outputs of a mockup: an encoded file that never replaces anything the render reads, and a
// PNG for the clipboard.

#include <atomic>
#include <filesystem>

#include "core/result.h"
#include "imaging/output_format.h"
#include "mockup/render.h"

namespace velmora::mockup {

struct MockupExportResult {
  std::string input;
  std::string output;
  imaging::SourceFormat source_format = imaging::SourceFormat::Png;
  imaging::OutputFormat output_format = imaging::OutputFormat::Png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
  std::uint64_t elapsed_ms = 0;
};

// The device selections a request needs prepared.
std::vector<MockupDeviceSelection> request_selections(const MockupConfig& config,
                                                      const std::optional<std::vector<MockupRenderSlot>>& slots);

Result<MockupExportResult> export_mockup_file(MockupManager& manager, const MockupExportRequest& request,
                                              const ResolvedAssets& assets);

// The scene as PNG bytes for the clipboard.
Result<imaging::Bytes> render_for_clipboard(MockupManager& manager, const MockupCopyRequest& request,
                                            const ResolvedAssets& assets);
// "mockup-clip-{n}.png", a new name on every call.
std::string clipboard_file_name();

}  // namespace velmora::mockup

namespace velmora::json {
VELMORA_RECORD(MockupExportResult, "struct MockupExportResult", field("input", &S::input), field("output", &S::output),
               field("sourceFormat", &S::source_format), field("outputFormat", &S::output_format),
               field("width", &S::width), field("height", &S::height), field("bytesIn", &S::bytes_in),
               field("bytesOut", &S::bytes_out), field("elapsedMs", &S::elapsed_ms));
}  // namespace velmora::json
