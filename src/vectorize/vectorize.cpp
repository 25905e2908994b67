#include "vectorize/vectorize.h"

#include <atomic>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/output.h"
#include "vectorize/trace.h"

namespace velmora::vectorize {

namespace {

std::atomic<std::uint64_t> preview_counter{1};

Result<TraceResult> trace_file(const ResolvedPath& input, const std::optional<VectorizeOptions>& options) {
  const SourceBytes bytes = TRY(read_source(input));
  return trace_to_svg(bytes, options.value_or(VectorizeOptions{}));
}

std::string shown(const std::filesystem::path& path) { return text::to_valid_utf8(path.string()); }

Status write_preview(const std::filesystem::path& path, const std::string& svg) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(svg.data(), static_cast<std::streamsize>(svg.size()));
  if (out) out.close();
  if (!out) {
    const std::error_code ec(errno, std::generic_category());
    return fail("cannot write preview SVG: {}", ec.message());
  }
  return {};
}

}  // namespace

std::uint64_t next_preview_number() { return preview_counter.fetch_add(1, std::memory_order_relaxed); }

namespace {

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

std::uint64_t VectorizeManager::begin_preview() {
  std::lock_guard lock(lock_);
  return ++tickets_;
}

bool VectorizeManager::store_preview(std::uint64_t ticket, std::filesystem::path path, std::string svg) {
  std::lock_guard lock(lock_);
  if (ticket <= current_) {
    remove_quietly(path);
    return false;
  }
  if (preview_path_ && *preview_path_ != path) remove_quietly(*preview_path_);
  current_ = ticket;
  preview_path_ = std::move(path);
  last_svg_ = std::move(svg);
  return true;
}

std::optional<std::string> VectorizeManager::last_svg() const {
  std::lock_guard lock(lock_);
  return last_svg_;
}

std::optional<std::filesystem::path> VectorizeManager::preview_path() const {
  std::lock_guard lock(lock_);
  return preview_path_;
}

void VectorizeManager::clear_preview() {
  std::lock_guard lock(lock_);
  if (preview_path_) remove_quietly(*preview_path_);
  preview_path_.reset();
  last_svg_.reset();
  current_ = tickets_;
}

Result<VectorizePreviewResult> preview_file(VectorizeManager& manager, const std::filesystem::path& preview_dir,
                                            const VectorizePreviewRequest& request) {
  const std::uint64_t ticket = manager.begin_preview();
  TraceResult trace = TRY(trace_file(name_path(request.input), request.options));
  std::error_code ec;
  std::filesystem::create_directories(preview_dir, ec);
  if (ec) return fail("cannot create {}: {}", shown(preview_dir), ec.message());
  const std::filesystem::path path = preview_dir / fmt::format("preview-{}.svg", next_preview_number());
  TRY(write_preview(path, trace.svg));
  VectorizePreviewResult result{shown(path), trace};
  result.trace.svg.clear();
  manager.store_preview(ticket, path, std::move(trace.svg));
  return result;
}

Result<VectorizeExportResult> export_file(const VectorizeExportRequest& request) {
  const ResolvedPath input = resolve_path(request.input);
  const ResolvedPath output = resolve_path(request.output);
  if (same_file(input, output)) return fail("refusing to overwrite the source image");
  TraceResult trace = TRY(trace_file(input, request.options));
  const auto& svg = trace.svg;
  const imaging::ByteView bytes(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
  const std::filesystem::path written = TRY(imaging::write_output_file(output, bytes, request.overwrite));
  trace.svg.clear();
  return VectorizeExportResult{input.display, shown(written), std::move(trace)};
}

Status copy_svg_code(VectorizeManager& manager, const std::optional<VectorizePreviewRequest>& request,
                     const ClipboardWriter& clipboard) {
  std::optional<std::string> svg = manager.last_svg();
  if (!svg) {
    if (!request) return fail("no SVG preview available to copy");
    svg = TRY(trace_file(name_path(request->input), request->options)).svg;
  }
  return clipboard(*svg);
}

}  // namespace velmora::vectorize
