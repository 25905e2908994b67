#pragma once
// Shared state of this tool, registered once at start-up in its default (empty) state: the
// current preview's file and its SVG text, each behind its own lock (never both held at once).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace velmora::vectorize {

class VectorizeManager {
 public:
  // Stores a new preview and deletes the previous preview's file (errors ignored).
  void store_preview(std::filesystem::path path, std::string svg);
  std::optional<std::string> last_svg() const;
  std::optional<std::filesystem::path> preview_path() const;
  // Forgets the preview and deletes its file; cannot fail.
  void clear_preview();

 private:
  mutable std::mutex path_lock_;
  std::optional<std::filesystem::path> preview_path_;
  mutable std::mutex svg_lock_;
  std::optional<std::string> last_svg_;
};

// Every preview of the process has its own number, from 1.
std::uint64_t next_preview_number();

}  // namespace velmora::vectorize
