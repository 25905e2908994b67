// The compress workspace's folder listing: header reads only, no pixel is decoded.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "compress/compress.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "gif/dimensions.h"
#include "imaging/decode.h"

namespace velmora::compress {

namespace {

// Goes by the extension alone; a name without one, or with one not named here, is left out of the
// listing.
std::optional<CompressFormat> listed_format(const std::string& name) {
  const auto ext = extension_key(name);
  if (!ext) return std::nullopt;
  if (*ext == "jpg" || *ext == "jpeg") return CompressFormat::Jpeg;
  if (*ext == "png") return CompressFormat::Png;
  if (*ext == "webp") return CompressFormat::Webp;
  if (*ext == "gif") return CompressFormat::Gif;
  return std::nullopt;
}

// Answers 0 by 0 when the file cannot be opened or its header gives no size, so a damaged image
// stays in the list. The extension only picks between the GIF reader and the general probe.
std::pair<std::uint32_t, std::uint32_t> stored_size(const std::string& path, CompressFormat format) {
  auto file = SourceFile::open(name_path(path));
  if (!file) return {0, 0};
  if (format == CompressFormat::Gif) {
    if (auto d = gif::read_gif_dimensions(*file)) return {d->first, d->second};
    return {0, 0};
  }
  // The content decides the format when its first bytes show one (a PNG named .jpg still
  // reports its size); the size is the stored one, before any orientation.
  if (auto props = imaging::probe_image_source(*file)) return {props->width, props->height};
  return {0, 0};
}

}  // namespace

Result<std::vector<ImageFile>> list_images(const std::string& dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  if (ec) return fail("cannot read {}: {}", dir, ec.message());
  std::vector<ImageFile> files;
  for (; it != end; it.increment(ec)) {
    if (ec) return fail("cannot read {}: {}", dir, ec.message());
    const std::filesystem::path& path = it->path();
    struct stat target {};
    // A link to a regular file is listed; folders and links whose target is gone are skipped.
    if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) continue;  // links followed
    const std::string name = path.filename().string();
    const auto format = listed_format(name);
    if (!format) continue;
    ImageFile file;
    file.path = text::to_valid_utf8(path.string());
    file.name = text::to_valid_utf8(name);
    struct stat own {};
    // lstat describes the entry itself, so a link reports its own length, not its target's; a
    // failed call gives 0.
    file.size_bytes = ::lstat(path.c_str(), &own) == 0 ? static_cast<std::uint64_t>(own.st_size) : 0;
    file.format = *format;
    file.name_error = listed_name_error(path.native());
    // A file with a name error is still listed, but it is not opened for its dimensions.
    if (!file.name_error) std::tie(file.width, file.height) = stored_size(path.string(), *format);
    files.push_back(std::move(file));
  }
  // A failed increment turns the iterator into the end iterator, which leaves the loop, so the
  // error has to be checked again here.
  if (ec) return fail("cannot read {}: {}", dir, ec.message());
  // Each name is lower-cased once and sorted with its index: "B.png", "a.png" become ("b.png", 0),
  // ("a.png", 1), and index 1 comes first. The stable sort keeps names that differ only in case in
  // directory order.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) keys.emplace_back(text::unicode_lower(files[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ImageFile> sorted;
  sorted.reserve(files.size());
  for (const auto& [key, i] : keys) sorted.push_back(std::move(files[i]));
  return sorted;
}

}  // namespace velmora::compress
