/*
 * Traces an image file into SVG text and delivers it as a numbered preview file, an exported file
 * or clipboard content. A preview takes a ticket from the manager before the slow work and hands
 * it back with the finished path and text, so the ticket decides whether the result is kept. The
 * manager holds the last kept text under its lock, and a copy to the clipboard reuses it instead
 * of tracing again.
 */
#include "vectorize/vectorize.h"

#include <fmt/format.h>

#include <atomic>
#include <span>
#include <system_error>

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

// A path may hold bytes that are not UTF-8, so this form is for messages and answers, not for
// opening the file.
std::string shown(const std::filesystem::path& path) { return text::to_valid_utf8(path.string()); }

// The preview folder, private to the user, in the cache (made as usual).
Status make_preview_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir.parent_path(), ec);
  if (ec) return fail("cannot create {}: {}", shown(dir), ec.message());
  if (auto made = ensure_private_dir(dir); !made) return fail("cannot create {}: {}", shown(dir), made.error());
  return {};
}

}  // namespace

// Relaxed order is enough because callers need only distinct numbers; no other data is published
// through the counter.
std::uint64_t next_preview_number() { return preview_counter.fetch_add(1, std::memory_order_relaxed); }

bool is_preview_name(std::string_view name) {
  if (!name.starts_with("preview-") || !name.ends_with(".svg")) return false;
  // preview-17.svg has 14 characters: 8 of prefix and 4 of suffix go, leaving 17. The two cannot
  // overlap, so the size is at least 12 here and the subtraction cannot wrap.
  name = name.substr(8, name.size() - 12);
  return !name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos;
}

std::uint64_t VectorizeManager::begin_preview() { return previews_.begin(); }

bool VectorizeManager::store_preview(std::uint64_t ticket, std::filesystem::path path, std::string svg) {
  std::lock_guard lock(lock_);
  // A refused ticket returns before last_svg_ changes, so the earlier text stays in place.
  if (!previews_.keep(ticket, std::move(path))) return false;
  last_svg_ = std::move(svg);
  return true;
}

std::optional<std::string> VectorizeManager::last_svg() const {
  std::lock_guard lock(lock_);
  return last_svg_;
}

std::optional<std::filesystem::path> VectorizeManager::preview_path() const { return previews_.current(); }

void VectorizeManager::clear_preview() {
  std::lock_guard lock(lock_);
  previews_.clear();
  last_svg_.reset();
}

Result<VectorizePreviewResult> preview_file(VectorizeManager& manager, const std::filesystem::path& preview_dir,
                                            const VectorizePreviewRequest& request) {
  const std::uint64_t ticket = manager.begin_preview();
  TraceResult trace = TRY(trace_file(name_path(request.input), request.options));
  TRY(make_preview_dir(preview_dir));
  manager.previews().set_folder(preview_dir);
  // Views trace.svg without copying, so the text must stay in place until create_file returns.
  const std::span svg(reinterpret_cast<const std::uint8_t*>(trace.svg.data()), trace.svg.size());
  const auto path = PreviewStore::create_file(
      preview_dir, [] { return fmt::format("preview-{}.svg", next_preview_number()); }, svg);
  if (!path) return fail("cannot write preview SVG: {}", path.error());
  VectorizePreviewResult result{shown(*path), trace};
  // The answer carries the statistics without the text; trace still holds the text, which moves to
  // the manager next.
  result.trace.svg.clear();
  manager.store_preview(ticket, *path, std::move(trace.svg));
  return result;
}

Result<VectorizeExportResult> export_file(const VectorizeExportRequest& request) {
  const ResolvedPath input = resolve_path(request.input);
  // The target is settled before the trace, so a refused output costs no tracing.
  const auto target = TRY(imaging::output_target(input, resolve_path(request.output), request.overwrite));
  TraceResult trace = TRY(trace_file(input, request.options));
  const auto& svg = trace.svg;
  const imaging::ByteView bytes(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size());
  const std::filesystem::path written = TRY(imaging::write_output_file(target, bytes));
  trace.svg.clear();
  return VectorizeExportResult{input.display, shown(written), std::move(trace)};
}

Status copy_svg_code(VectorizeManager& manager, const std::optional<VectorizePreviewRequest>& request,
                     const ClipboardWriter& clipboard) {
  // Stored text wins even when the request names another file or other options.
  std::optional<std::string> svg = manager.last_svg();
  if (!svg) {
    if (!request) return fail("no SVG preview available to copy");
    svg = TRY(trace_file(name_path(request->input), request->options)).svg;
  }
  return clipboard(*svg);
}

}  // namespace velmora::vectorize
