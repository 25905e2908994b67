#pragma once
// One image open in the eraser: the image as loaded (never changed) and the image being edited,
// its edit history of pixel patches, and the preview file that shows the current image.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/edit_history.h"
#include "core/preview_store.h"
#include "imaging/encode/png_rows.h"
#include "imaging/image.h"

namespace velmora::eraser {

inline constexpr std::size_t kHistoryLimit = 30;

struct Rect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Rect&) const = default;
};

// The bounding union; edges saturate at the largest u32.
Rect union_of(const Rect& a, const Rect& b);

// One undoable edit: the pixels of `rect` before and after it. A reset's `after` is the loaded
// image itself, which the session already keeps, so it is not copied (`after_is_loaded`).
struct PatchUndoEntry {
  imaging::Bytes before;
  imaging::Bytes after;
  Rect rect;
  std::int64_t edit_delta = 0;
  bool after_is_loaded = false;
};

struct EraserImageSession {
  std::string id;
  std::string source_path;
  imaging::RgbaImage loaded;
  imaging::RgbaImage current;
  EditHistory<PatchUndoEntry> history{kHistoryLimit};
  OwnedFile preview;
  // The image data of the last preview, so the next deflates only the rows changed since; every
  // change of `current` reports its rows here.
  imaging::PngBlocks preview_blocks;
  std::uint64_t edit_count = 0;
  std::uint64_t preview_seq = 0;
  // Raised by every change of `current`, so an erase that ran on an older image is refused
  // instead of undoing what came meanwhile.
  std::uint64_t generation = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

imaging::Bytes copy_rect_pixels(const imaging::RgbaImage& image, const Rect& rect);
void paste_rect_pixels(imaging::RgbaImage& image, const Rect& rect, const imaging::Bytes& block);

}  // namespace velmora::eraser
