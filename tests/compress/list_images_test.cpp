/*
 * Fills a temporary directory with ordinary, misnamed, hidden, linked and broken entries, then
 * compares one listing of it with the expected names and details. The format follows the file
 * extension while the dimensions come from the content, so the two may disagree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compress/compress.h"
#include "imaging/encode.h"
#include "support/test_app.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const imaging::Bytes& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

imaging::Bytes png_of(std::uint32_t w, std::uint32_t h) {
  auto image = imaging::RgbaImage::uninitialised(w, h);
  std::fill(image.pixels.begin(), image.pixels.end(), 200);
  return *imaging::encode_png_bytes(image);
}

TEST(ListImages, ListsTheToolsFormatsSortedByLowerCasedName) {
  TempDir dir;
  const auto& d = dir.path();
  write(d / "Photo.JPG", png_of(7, 5));  // a PNG named .JPG reports its real size
  write(d / "b.png", png_of(3, 2));
  write(d / "a.webp", png_of(1, 1));
  // Ten bytes are enough for the size: after the six-byte signature come width and height, low
  // byte first, giving 10 by 20.
  write(d / "clip.GIF", {'G', 'I', 'F', '8', '9', 'a', 10, 0, 20, 0});
  std::ofstream(d / "notes.png") << "text";
  std::ofstream(d / "photo.heic") << "x";
  std::ofstream(d / ".png") << "x";
  write(d / "._photo.jpg", png_of(2, 2));
  fs::create_directory(d / "x.png");
  fs::create_symlink(d / "b.png", d / "link.png");
  fs::create_symlink(d / "gone.png", d / "broken.png");

  auto files = compress::list_images(d.string());
  ASSERT_TRUE(files) << files.error();
  std::vector<std::string> names;
  for (const auto& f : *files) names.push_back(f.name);
  // Lower-casing puts Photo.JPG after notes.png; plain byte order would put it before a.webp. The
  // heic file, the bare .png, the directory and the dangling link are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"._photo.jpg", "a.webp", "b.png", "clip.GIF", "link.png", "notes.png",
                                             "Photo.JPG"}));
  auto find = [&](const std::string& name) {
    for (const auto& f : *files)
      if (f.name == name) return f;
    // A missing name yields a default entry, so the expectations fail on values instead of reading
    // past the list.
    return compress::ImageFile{};
  };
  EXPECT_EQ(find("Photo.JPG").format, compress::CompressFormat::Jpeg);
  EXPECT_EQ(find("Photo.JPG").width, 7u);
  EXPECT_EQ(find("clip.GIF").format, compress::CompressFormat::Gif);
  EXPECT_EQ(find("clip.GIF").height, 20u);
  // Text under a .png name stays in the list, with zero for the width that could not be read.
  EXPECT_EQ(find("notes.png").width, 0u);
  EXPECT_EQ(find("notes.png").size_bytes, 4u);
  EXPECT_EQ(find("b.png").path, (d / "b.png").string());
  EXPECT_LT(find("link.png").size_bytes, find("b.png").size_bytes) << "a link reports its own size";

  EXPECT_EQ(compress::list_images((d / "nope").string()).error(),
            "cannot read " + (d / "nope").string() + ": No such file or directory");
}

}  // namespace
}  // namespace velmora::test
