// The convert workspace's folder listing: header reads only, no pixel is decoded. A file whose
// headers cannot be read is still listed, with the values its extension allows.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "convert/convert.h"
#include "core/paths.h"
#include "core/source_file.h"
#include "core/text.h"
#include "imaging/decode.h"

namespace velmora::convert {

namespace {

// Empty when either lookup finds nothing, and the listing then leaves the file out.
std::optional<imaging::SourceFormat> listed_format(const std::string& name) {
  const auto ext = extension_key(name);
  return ext ? imaging::source_format_from_extension(*ext) : std::nullopt;
}

// A file that cannot be opened or probed gives an error here, which describe treats as having no
// header values.
Result<imaging::ImageProps> probe(const std::filesystem::path& path) {
  auto file = TRY(SourceFile::open(name_path(path.native())));
  return imaging::probe_image_source(file);
}

// Fills in what needs no header first, then lets the probe overwrite it. If the probe fails, the
// struct's defaults remain: size 0 by 0, one page, 8 bits and no alpha.
ConvertibleImage describe(const std::filesystem::path& path, imaging::SourceFormat by_extension) {
  ConvertibleImage image;
  image.path = text::to_valid_utf8(path.native());
  image.name = text::to_valid_utf8(path.filename().native());
  struct stat own {};
  // lstat does not follow links, so for a symbolic link this is the size of the link itself. A
  // failed call gives 0.
  image.size_bytes = ::lstat(path.c_str(), &own) == 0 ? static_cast<std::uint64_t>(own.st_size) : 0;
  image.format = by_extension;
  image.name_error = listed_name_error(path.native());
  // A file with a name error is listed without being opened.
  if (image.name_error) return image;
  if (auto props = probe(path)) {
    image.width = props->oriented_width;
    image.height = props->oriented_height;
    // The probe's format replaces the one guessed from the extension.
    image.format = props->format;
    image.pages = props->frame_count;
    image.bit_depth = props->bit_depth;
    image.has_alpha = props->has_alpha;
  }
  return image;
}

}  // namespace

Result<std::vector<ConvertibleImage>> list_convertible_images(const std::string& dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  if (ec) return fail("cannot read {}: {}", dir, ec.message());
  std::vector<ConvertibleImage> images;
  for (; it != end; it.increment(ec)) {
    if (ec) return fail("cannot read {}: {}", dir, ec.message());
    const std::filesystem::path& path = it->path();
    struct stat target {};
    // A dangling link fails stat and is skipped, as are folders and devices.
    if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) continue;  // links followed
    const auto format = listed_format(path.filename().native());
    if (!format) continue;
    images.push_back(describe(path, *format));
  }
  // A failed increment makes the iterator equal to end, so the loop stops as if the folder were
  // finished. Without this check the caller would get a shortened list instead of an error.
  if (ec) return fail("cannot read {}: {}", dir, ec.message());

  // Each name is lower-cased once and paired with its index, so comparisons do no case conversion.
  // Only the name is compared and the sort is stable, so A.jpg and a.jpg keep the order in which
  // the folder gave them.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) keys.emplace_back(text::unicode_lower(images[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ConvertibleImage> sorted;
  sorted.reserve(images.size());
  // Each index occurs once in keys, so no image is moved from twice.
  for (const auto& [key, i] : keys) sorted.push_back(std::move(images[i]));
  return sorted;
}

}  // namespace velmora::convert
