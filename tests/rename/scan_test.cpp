/*
 * Builds small images with hand-made EXIF blocks in a temporary tree, then checks what the rename
 * scan reports about them. The byte builder feeds the image encoders, the encoded bytes go to
 * disk, and the scan or the EXIF reader takes them from there, so one block layout exercises the
 * JPEG, PNG and WebP routes. Further tests pin down how paths are chosen and ordered, how date and
 * model texts are tidied, and how folders are listed.
 */
#include <gtest/gtest.h>

#include "imaging/encode.h"
#include "rename/exif_facts.h"
#include "rename/rename.h"
#include "rename_fixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A little-endian EXIF block: IFD0 with Orientation, Model and DateTime, and an EXIF
// sub-directory with DateTimeOriginal (each text left out when empty).
imaging::Bytes exif_block(std::uint16_t orientation, const std::string& model, const std::string& date_time,
                          const std::string& original) {
  struct Entry {
    std::uint16_t tag, type;
    std::string text;
    std::uint32_t value;
  };
  // Orientation is always present, so the first directory never has fewer than two entries once
  // the sub-directory pointer joins it.
  std::vector<Entry> ifd0{{0x0112, 3, "", orientation}};
  if (!model.empty()) ifd0.push_back({0x0110, 2, model, 0});
  if (!date_time.empty()) ifd0.push_back({0x0132, 2, date_time, 0});
  // The pointer must stay the last entry with a placeholder value, because the patch at the end
  // finds it by counting back from the entry count.
  ifd0.push_back({0x8769, 4, "", 0});
  std::vector<Entry> sub;
  if (!original.empty()) sub.push_back({0x9003, 2, original, 0});
  imaging::Bytes out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // Both helpers overwrite bytes that already exist, low byte first to match the 'II' mark, so the
  // space has to be reserved before they are called.
  auto put16 = [&](std::size_t at, std::uint32_t v) { out[at] = v & 0xFF, out[at + 1] = (v >> 8) & 0xFF; };
  auto put32 = [&](std::size_t at, std::uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
  // Reserves the whole table first (a count, 12 bytes per entry, and a zero link meaning no next
  // directory), then appends long texts behind it. Positions are kept as indexes, not iterators,
  // because appending may reallocate the buffer.
  auto write_ifd = [&](std::vector<Entry>& entries) {
    const std::size_t at = out.size();
    out.resize(at + 2 + entries.size() * 12 + 4, 0);
    put16(at, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::size_t e = at + 2 + i * 12;
      put16(e, entries[i].tag);
      put16(e + 2, entries[i].type);
      if (entries[i].type == 2) {
        put32(e + 4, static_cast<std::uint32_t>(entries[i].text.size()));
        // A value of up to four bytes sits in the entry itself. The three blanks used as a model
        // below go this way, while a 19-character date is appended and the entry holds its offset
        // from the start of the block.
        if (entries[i].text.size() <= 4) {
          std::copy(entries[i].text.begin(), entries[i].text.end(), out.begin() + static_cast<std::ptrdiff_t>(e + 8));
        } else {
          put32(e + 8, static_cast<std::uint32_t>(out.size()));
          out.insert(out.end(), entries[i].text.begin(), entries[i].text.end());
        }
      } else {
        put32(e + 4, 1);
        // Writing 32 bits also suits the 16-bit orientation, since in little-endian order its
        // value lands in the first two bytes and the rest stay zero.
        put32(e + 8, entries[i].value);
      }
    }
    return at;
  };
  write_ifd(ifd0);
  const std::size_t sub_at = out.size();
  write_ifd(sub);
  // Skips the 8-byte header, the 2-byte count and the entries before the pointer. With four
  // entries that gives 8 + 2 + 36 = 46, so the offset is patched in at byte 54.
  const std::size_t pointer_entry = 8 + 2 + (ifd0.size() - 1) * 12;
  put32(pointer_entry + 8, static_cast<std::uint32_t>(sub_at));
  return out;
}

// The pixels start uninitialised and are filled with one grey to keep the input defined. The
// result is dereferenced unchecked, so the encoding has to succeed.
imaging::Bytes jpeg(std::uint32_t w, std::uint32_t h, std::optional<imaging::Bytes> exif = {}) {
  auto image = imaging::RgbImage::uninitialised(w, h);
  std::fill(image.pixels.begin(), image.pixels.end(), 128);
  return *imaging::encode_jpeg_bytes(image, 80, {}, exif);
}

void write(const fs::path& p, const imaging::Bytes& b) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Keeps the scan's own order, so comparing the result checks the ordering as well as the
// selection.
std::vector<std::string> names_of(const std::vector<rename::RenameFileInfo>& infos, const FileTree& t) {
  std::vector<std::string> out;
  for (const auto& i : infos) out.push_back(fs::relative(i.path, t.path()).string());
  return out;
}

TEST(RenameScan, ByteOrderDepthFirstHiddenLeftOutOnce) {
  FileTree t;
  for (const char* name : {"a.png", "B.PNG", ".hidden.png", "notes.txt", "sub/c.jpg", "sub/.deep/x.jpg"})
    t.write(name, "x");
  fs::create_directory_symlink(t.path(), t.path() / "sub" / "loop");  // a cycle, cut on its first turn
  const auto dir = t.path().string();
  EXPECT_EQ(names_of(rename::scan_paths({dir}, false), t), (std::vector<std::string>{"B.PNG", "a.png"}));
  // A hidden file is kept when it is named directly, though walking the folder skips it. The
  // repeated a.png, the text file, the missing file and the path with a NUL inside add nothing.
  // The explicit length 5 is what keeps that NUL in the string.
  EXPECT_EQ(names_of(rename::scan_paths({dir, t.at("a.png"), t.at(".hidden.png"), t.at("notes.txt"), t.at("gone.png"),
                                         t.at("a.png") + std::string("\0.png", 5)},
                                        true),
                     t),
            (std::vector<std::string>{"B.PNG", "a.png", "sub/c.jpg", ".hidden.png"}));
}

TEST(RenameScan, RecordFieldsSizesAndExifFacts) {
  FileTree t;
  // Orientation 6 is a quarter turn, so the stored 40x30 must be reported as 30x40. The original
  // date has to win over the plain one, and the model loses its trailing blank and NULs.
  write(t.path() / "p" / "turned.jpg",
        jpeg(40, 30, exif_block(6, std::string("Cam X \0\0", 8), "2020:01:02 03:04:05", "2021:05:06 07:08:09")));
  // An all-blank original date counts as absent, so the date falls back to the other field, and a
  // blank model gives no value.
  write(t.path() / "p" / "blank.jpg", jpeg(8, 8, exif_block(1, "   ", "2019-02-03", "      ")));
  t.write("p/broken.webp", "not an image");
  // Ten header bytes are enough for the size: 7,0 and 5,0 are the little-endian width and height.
  write(t.path() / "p" / "x.gif", {'G', 'I', 'F', '8', '9', 'a', 7, 0, 5, 0});
  const auto infos = rename::scan_paths({t.at("p")}, false);
  ASSERT_EQ(infos.size(), 4u);
  EXPECT_EQ(infos[3].name, "x.gif");
  EXPECT_EQ(infos[3].width, 7u);
  EXPECT_EQ(infos[3].height, 5u);
  const auto& blank = infos[0];
  EXPECT_EQ(blank.taken_date, "2019-02-03");
  EXPECT_EQ(blank.camera_model, std::nullopt);
  const auto& broken = infos[1];
  EXPECT_EQ(broken.width, 0u);
  EXPECT_EQ(broken.size_bytes, 12u);
  EXPECT_EQ(broken.taken_date, std::nullopt);
  const auto& turned = infos[2];
  EXPECT_EQ(turned.name, "turned.jpg");
  EXPECT_EQ(turned.directory, t.at("p"));
  EXPECT_EQ(turned.parent_folder, "p");
  EXPECT_EQ(turned.width, 30u);
  EXPECT_EQ(turned.height, 40u);
  EXPECT_EQ(turned.taken_date, "2021-05-06 07:08:09");
  EXPECT_EQ(turned.camera_model, "Cam X");
  EXPECT_TRUE(turned.modified_ms.has_value());
  EXPECT_EQ(json::write(turned).begin().key(), "path");
}

TEST(RenameScan, ExifFactsFromPngAndWebpContainers) {
  FileTree t;
  auto image = imaging::RgbaImage::uninitialised(4, 4);
  std::fill(image.pixels.begin(), image.pixels.end(), 255);
  // With no plain date in the block, the expected date can only come from the sub-directory, which
  // also proves that the patched offset is followed.
  const auto block = exif_block(1, "Model P", "", "2022:10:11");
  write(t.path() / "a.png", *imaging::encode_png_bytes(image, {}, block));
  write(t.path() / "b.webp", *imaging::encode_webp_bytes(image, 80, {}, block));
  for (const char* name : {"a.png", "b.webp"}) {
    const auto facts = rename::read_exif_facts(t.at(name));
    EXPECT_EQ(facts.camera_model, "Model P") << name;
    EXPECT_EQ(facts.taken_date, "2022-10-11") << name;
  }
}

TEST(RenameScan, DateTexts) {
  EXPECT_EQ(rename::exif_date("2021:05:06"), "2021-05-06");
  EXPECT_EQ(rename::exif_date("2021-05-06T07:08:09Z"), "2021-05-06 07:08:09");
  // A one-digit month is refused, not padded.
  EXPECT_EQ(rename::exif_date("2021:5:06"), std::nullopt);
  EXPECT_EQ(rename::strip_exif_text(" \"Model\"\0\0 "), "Model");
}

TEST(RenameListDirs, OneKeyPerFolderHiddenIncluded) {
  FileTree t;
  t.write("d/.h", "x");
  t.write("d/s/f", "x");
  // The empty path gets no key and the repeated folder shares one, while the missing folder still
  // gets a key with an empty list. That leaves two keys for four inputs.
  const auto listing = rename::list_dir_entries({t.at("d"), "", t.at("d"), t.at("none")});
  ASSERT_EQ(listing.size(), 2u);
  auto names = listing.at(t.at("d"));
  // Sorted first so that the check does not depend on the order in which the listing returns
  // names.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".h", "s"}));
  EXPECT_TRUE(listing.at(t.at("none")).empty());
}

}  // namespace
}  // namespace velmora::test
