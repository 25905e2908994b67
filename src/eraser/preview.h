#pragma once
// The preview of an image session: its current image as a PNG named "{id}-{n}.png", a new name
// for every preview, the one before it deleted once the new one is written.

#include <filesystem>
#include <string>

#include "core/result.h"
#include "eraser/session.h"

namespace velmora::eraser {

// The preview folder with its parents, private to the user: "cannot create preview dir {dir}:
// {system's text}" when it cannot be made.
Status make_preview_dir(const std::filesystem::path& dir);

// The caller holds the session's lock. Answers the new file's path as text.
Result<std::string> write_preview(EraserImageSession& session, const std::filesystem::path& dir);

// The PNG of `image` marked sRGB with the perceptual intent; RGB when every pixel is opaque. With
// `kept`, the image data of rows unchanged since the last preview made through it is reused.
Result<imaging::Bytes> encode_preview_png(const imaging::RgbaImage& image, imaging::PngBlocks* kept = nullptr);

}  // namespace velmora::eraser
