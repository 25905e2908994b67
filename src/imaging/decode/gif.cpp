// The first frame of a GIF through giflib, composed on the logical screen: pixels outside the
// frame and of the frame's transparent colour are fully transparent.

#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "imaging/decode.h"
#include "imaging/decode/decoder.h"

namespace velmora::imaging::decode {
namespace {

// Reading state that giflib hands back through UserData; `at` never passes the end of `bytes`, so
// the subtraction in read_gif cannot wrap.
struct Memory {
  ByteView bytes;
  std::size_t at = 0;
  bool ran_out = false;
};

int read_gif(GifFileType* gif, GifByteType* out, int length) {
  auto* m = static_cast<Memory*>(gif->UserData);
  std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
  // A request past the end gets what is left: with 10 bytes and `at` at 8, asking for 5 yields 2
  // and sets ran_out, which later tells a truncated file from a malformed one.
  if (n > m->bytes.size() - m->at) {
    m->ran_out = true;
    n = m->bytes.size() - m->at;
  }
  std::memcpy(out, m->bytes.data() + m->at, n);
  m->at += n;
  return static_cast<int>(n);
}

// Closes the handle on every return path; the handle is null when DGifOpen failed.
struct Closer {
  GifFileType* gif;
  ~Closer() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

}  // namespace

// Walks the records up to the first image descriptor, reads all its colour indices, then paints
// them onto the canvas; later frames are not read.
Result<RgbaImage> decode_gif_first_frame(ByteView bytes) {
  Memory memory{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&memory, read_gif, &error);
  Closer closer{gif};
  auto with_status = [](ImageStatus s) { return fail("cannot decode GIF frame: {}", status_text(s)); };
  auto failure = [&] { return with_status(memory.ran_out ? ImageStatus::UnexpectedEof : ImageStatus::InvalidData); };
  if (!gif) return failure();
  // Set by a graphics control extension ahead of the image; the initial value matches no pixel
  // index.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return failure();
    if (record == TERMINATE_RECORD_TYPE) return with_status(ImageStatus::InvalidData);  // no image at all
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return failure();
      // block[0] is the length of the sub-block, whose data starts at block + 1.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      // The remaining sub-blocks must be consumed, or the next record type would be read from the
      // middle of the extension.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return failure();
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return failure();
    const GifImageDesc& desc = gif->Image;
    // The frame's own colour map takes precedence over the screen's.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) return with_status(ImageStatus::InvalidData);
    // A zero screen side falls back to the frame's far edge: Left 10 and Width 50 give 60.
    const int canvas_w = gif->SWidth > 0 ? gif->SWidth : desc.Left + desc.Width;
    const int canvas_h = gif->SHeight > 0 ? gif->SHeight : desc.Top + desc.Height;
    if (canvas_w <= 0 || canvas_h <= 0 || desc.Width <= 0 || desc.Height <= 0)
      return fail("invalid GIF frame dimensions ({}x{})", std::max(canvas_w, 0), std::max(canvas_h, 0));
    // Both areas are checked before either buffer is allocated, as a small screen can carry a huge
    // frame.
    if (std::uint64_t(canvas_w) * canvas_h > kMaxDecodedPixels ||
        std::uint64_t(desc.Width) * desc.Height > kMaxDecodedPixels)
      return fail("GIF frame is too large ({}x{})", canvas_w, canvas_h);
    std::vector<GifPixelType> indices(std::size_t(desc.Width) * desc.Height);
    auto row_ptr = [&](int y) { return indices.data() + std::size_t(y) * desc.Width; };
    if (desc.Interlace) {
      // Interlaced rows arrive in four passes: for height 10 they are 0, 8, then 4, then 2, 6,
      // then 1, 3, 5, 7, 9.
      static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < desc.Height; y += step[pass])
          if (DGifGetLine(gif, row_ptr(y), desc.Width) == GIF_ERROR) return failure();
    } else {
      for (int y = 0; y < desc.Height; ++y)
        if (DGifGetLine(gif, row_ptr(y), desc.Width) == GIF_ERROR) return failure();
    }
    // Zero filled, so each pixel skipped below stays transparent black.
    RgbaImage out{static_cast<std::uint32_t>(canvas_w), static_cast<std::uint32_t>(canvas_h),
                  PixelBytes(std::size_t(canvas_w) * canvas_h * 4, 0)};
    for (int y = 0; y < desc.Height; ++y) {
      const int cy = desc.Top + y;
      if (cy < 0 || cy >= canvas_h) continue;
      const GifPixelType* src = row_ptr(y);
      for (int x = 0; x < desc.Width; ++x) {
        const int cx = desc.Left + x;
        if (cx < 0 || cx >= canvas_w) continue;
        const int index = src[x];
        // An index beyond the map, such as 5 with 4 colours, is left transparent instead of
        // reading past Colors.
        if (index == transparent || index >= map->ColorCount) continue;
        std::uint8_t* dst = out.pixels.data() + (std::size_t(cy) * canvas_w + cx) * 4;
        dst[0] = map->Colors[index].Red;
        dst[1] = map->Colors[index].Green;
        dst[2] = map->Colors[index].Blue;
        dst[3] = 255;
      }
    }
    return out;
  }
}

}  // namespace velmora::imaging::decode
