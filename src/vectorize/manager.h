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

namespace velmora::vectorize {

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
  // Forgets the preview and deletes its file; previews started before it are no longer stored.
  // Cannot fail.
  void clear_preview();

 private:
  mutable std::mutex lock_;
  std::uint64_t tickets_ = 0;
  std::uint64_t current_ = 0;  // the ticket of the stored preview, or of the last clearing
  std::optional<std::filesystem::path> preview_path_;
  std::optional<std::string> last_svg_;
};

// Every preview of the process has its own file number, from 1.
std::uint64_t next_preview_number();

}  // namespace velmora::vectorize
