#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state: the
// current preview's file and its SVG text. Both change together under one lock, and only for a
// preview requested after the one they hold (and after the last clearing), so previews that
// finish out of order never leave the file of one with the text of another, nor an older trace
// in place of a newer one.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/preview_store.h"

namespace velmora::vectorize {

// "preview-{n}.svg", the names of this tool's preview files.
bool is_preview_name(std::string_view name);

class VectorizeManager {
 public:
  // Taken when a preview starts: orders previews by when they were asked for.
  std::uint64_t begin_preview();
  // Stores the preview and deletes the previous preview's file (errors ignored); a preview that
  // an earlier-started one has not been superseded by is dropped instead, its file deleted.
  // True when stored.
  bool store_preview(std::uint64_t ticket, std::filesystem::path path, std::string svg);
  std::optional<std::string> last_svg() const;
  std::optional<std::filesystem::path> preview_path() const;
  // Forgets the preview and deletes its file (and the tool's files in the preview folder);
  // previews started before it are no longer stored. Cannot fail.
  void clear_preview();

  PreviewStore& previews() { return previews_; }

 private:
  mutable std::mutex lock_;  // keeps the text with the store's current file
  PreviewStore previews_{is_preview_name};
  std::optional<std::string> last_svg_;
};

// Every preview of the process has its own file number, from 1.
std::uint64_t next_preview_number();

}  // namespace velmora::vectorize
