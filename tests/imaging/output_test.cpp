// Output files, colours, alpha and the small shared rules.

#include "imaging/output.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "core/paths.h"
#include "fixtures.h"
#include "imaging/alpha.h"
#include "imaging/file_io.h"
#include "imaging/hex_color.h"
#include "imaging/orientation.h"
#include "imaging/output_format.h"
#include "imaging/pending_file.h"
#include "imaging/reencode.h"
#include "imaging/source_format.h"
#include "support/test_app.h"

namespace velmora::imaging {
namespace {

namespace fs = std::filesystem;
using test::error_of;

// A file that cannot be opened reads as an empty string, so comparing the result with non-empty
// text also proves that the file exists.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Built from the string's own pointer and size. The tests pass the result straight into a call, so
// a temporary string made from a literal is still alive while the call runs.
ByteView text_bytes(const std::string& s) {
  return ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Entries of a folder other than the given names (temporary files left behind show here).
std::vector<std::string> leftovers(const fs::path& dir, std::initializer_list<std::string> expected) {
  std::vector<std::string> out;
  // The iterator skips "." and ".." but no other dot names, so a hidden temporary file is reported
  // too. It does not go down into subfolders.
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
  }
  return out;
}

TEST(WriteOutput, TakenNamesGetTheFirstFreeNumber) {
  velmora::test::TempDir dir;
  // The number goes before the last extension only, so photo.tar.gz becomes photo.tar-2.gz. A name
  // without an extension gets it at the end, and the leading dot of .profile does not count as the
  // start of one.
  const std::pair<std::string, std::string> cases[] = {
      {"a.png", "a-2.png"}, {"archive", "archive-2"}, {".profile", ".profile-2"}, {"photo.tar.gz", "photo.tar-2.gz"}};
  for (const auto& [name, second] : cases) {
    const fs::path path = dir.path() / "out" / name;
    EXPECT_EQ(write_output_file(path, text_bytes("one"), false).value(), path) << "creates the missing folder";
    EXPECT_EQ(write_output_file(path, text_bytes("two"), false).value(), dir.path() / "out" / second);
    // The second write must not touch the first file: each name keeps the bytes of its own write.
    EXPECT_EQ(slurp(path), "one");
    EXPECT_EQ(slurp(dir.path() / "out" / second), "two");
  }
  const fs::path a = dir.path() / "out" / "a.png";
  // The loop has already taken a.png and a-2.png, so the search has to go on to 3.
  EXPECT_EQ(write_output_file(a, text_bytes("three"), false).value(), dir.path() / "out" / "a-3.png");
  EXPECT_EQ(write_output_file(a, text_bytes("new"), true).value(), a) << "overwrite answers the path itself";
  EXPECT_EQ(slurp(a), "new");
  // This finds names that should not be there, not names that are missing; the checks above cover
  // the expected files.
  EXPECT_TRUE(leftovers(dir.path() / "out", {"a.png", "a-2.png", "a-3.png", "archive", "archive-2", ".profile",
                                             ".profile-2", "photo.tar.gz", "photo.tar-2.gz"})
                  .empty());
}

TEST(WriteOutput, NoFreeNameAfterNineThousandNineHundredNinetyNine) {
  velmora::test::TempDir dir;
  const fs::path a = dir.path() / "a.png";
  std::ofstream(a).put('x');
  // Takes every number the search may try, from 2 up to and including the limit, so the write
  // below runs out of names.
  for (unsigned n = 2; n <= kMaxNumberedName; ++n) std::ofstream(numbered_sibling(a, n)).put('x');
  EXPECT_EQ(error_of(write_output_file(a, text_bytes("y"), false)),
            "cannot find an available output filename for " + a.string());
  EXPECT_FALSE(fs::exists(dir.path() / "a-10000.png"));
  // a.png and a-2.png to a-9999.png make 1 + 9998 = 9999 entries, so one extra file under any
  // name, hidden or not, breaks the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 9999)
      << "no temporary file left";
}

// A write that fails part-way (here: the file-size limit) must leave no partial file and must not
// damage the file it was to replace.
TEST(WriteOutput, AFailedWriteLeavesNothingBehindAndTheOldFileWhole) {
  velmora::test::TempDir dir;
  const fs::path target = dir.path() / "keep.jpg";
  std::ofstream(target) << "the original";
  // 65536 bytes against a limit of 4096: the start of the file can be written before the limit
  // stops the rest.
  const std::string big(64 * 1024, 'z');
  // Passing the limit raises SIGXFSZ, whose default action ends the process. With the signal
  // ignored, the write fails with an ordinary error that the code under test can report.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be put
  // back without privileges.
  rlimit small = old;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  // Both ways to publish are tried under the limit: replacing keep.jpg, and looking for a numbered
  // name beside it.
  auto replaced = write_output_file(target, text_bytes(big), true);
  auto numbered = write_output_file(target, text_bytes(big), false);
  // The limit holds for the whole process, so it is lifted before any check below can print or
  // write a file of its own.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(error_of(replaced).starts_with("cannot write " + target.string() + ": ")) << error_of(replaced);
  EXPECT_FALSE(numbered);
  EXPECT_EQ(slurp(target), "the original");
  EXPECT_TRUE(leftovers(dir.path(), {"keep.jpg"}).empty());
}

// A writer killed before its file is complete leaves no file at all, not even a hidden one.
TEST(WriteOutput, AWriterKilledMidWriteLeavesNothing) {
  velmora::test::TempDir dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves only through _exit or the signal, never by returning, so it runs no
  // destructors or exit handlers and does not go on with the parent's tests.
  if (child == 0) {
    auto pending = PendingFile::create(dir.path());
    if (!pending) ::_exit(3);
    // One mebibyte is written before the kill, so there is real data on disk that must vanish with
    // the process.
    const std::string part(1 << 20, 'x');
    int error = 0;
    if (!write_all(pending->fd(), text_bytes(part), error)) ::_exit(4);
    ::kill(::getpid(), SIGKILL);
    ::_exit(5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WIFSIGNALED holds only if the signal ended the child. Otherwise the exit code tells the step:
  // 3 for creating the file, 4 for writing it, 5 for outliving the kill.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);
  EXPECT_TRUE(leftovers(dir.path(), {}).empty());
}

TEST(WriteOutput, PublishingTakesAFreeNameOrReplaces) {
  velmora::test::TempDir dir;
  const fs::path target = dir.path() / "a.png";
  std::ofstream(target) << "old";
  auto first = PendingFile::create(dir.path());
  ASSERT_TRUE(first);
  int error = 0;
  ASSERT_TRUE(write_all(first->fd(), text_bytes("new"), error));
  // The publish calls return an errno value, 0 for success. A refused exclusive publish leaves the
  // pending file usable, so the next line can publish the same bytes by replacing.
  EXPECT_EQ(first->publish_exclusive(target), EEXIST);
  EXPECT_EQ(first->publish_replacing(target), 0);
  // Closing comes after publishing and reports separately, so a caller has both results to look
  // at.
  EXPECT_TRUE(first->close(error));
  EXPECT_EQ(slurp(target), "new");
  EXPECT_TRUE(leftovers(dir.path(), {"a.png"}).empty());
}

// Overwrite replaces a file, never a FIFO, device or folder that sits at the output path (run as
// root, a mistyped /dev/null would otherwise be replaced); a link to a file is replaced as ever.
TEST(WriteOutput, OverwriteReplacesOnlyARegularFileOrALinkToOne) {
  velmora::test::TempDir dir;
  const fs::path fifo = dir.path() / "pipe.png", folder = dir.path() / "folder.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  // The two links point at things that are not regular files. The check has to look at what a link
  // leads to, or it would take them for links that may be replaced.
  fs::create_symlink(fifo, dir.path() / "pipe-link.png");
  fs::create_symlink("/dev/null", dir.path() / "null-link.png");
  // Each name comes with the end of its error message. A folder is refused with the system's own
  // text, the others with the text for a file that is not regular.
  std::vector<std::pair<std::string, std::string>> refused = {{"pipe.png", "not a regular file"},
                                                              {"pipe-link.png", "not a regular file"},
                                                              {"null-link.png", "not a regular file"},
                                                              {"folder.png", "Is a directory"}};
  // A device node of our own, where we may make one (as root).
  if (::mknod((dir.path() / "null.png").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
    refused.emplace_back("null.png", "not a regular file");
  for (const auto& [name, reason] : refused) {
    const fs::path target = dir.path() / name;
    // symlink_status describes the entry itself and does not follow it, so the comparison after
    // the write also notices a link swapped for a regular file.
    const auto kind = fs::symlink_status(target).type();
    EXPECT_EQ(error_of(write_output_file(target, text_bytes("new"), true)),
              "cannot write " + target.string() + ": " + reason);
    EXPECT_EQ(fs::symlink_status(target).type(), kind) << name << " is left as it was";
  }
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  {
    // PendingFile keeps the same rule when used directly, answering with kNotRegularFile in place
    // of an errno value. The enclosing block ends the object's life before the folder is listed
    // below.
    auto pending = PendingFile::create(dir.path());
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->publish_replacing(fifo), kNotRegularFile);
  }

  std::ofstream(dir.path() / "real.png") << "old";
  fs::create_symlink(dir.path() / "real.png", dir.path() / "real-link.png");
  EXPECT_EQ(write_output_file(dir.path() / "real-link.png", text_bytes("new"), true).value(),
            dir.path() / "real-link.png");
  EXPECT_FALSE(fs::is_symlink(dir.path() / "real-link.png")) << "the link is replaced, not followed";
  EXPECT_EQ(slurp(dir.path() / "real-link.png"), "new");
  // The old text shows that nothing was written through the link to the file behind it.
  EXPECT_EQ(slurp(dir.path() / "real.png"), "old");
  std::vector<std::string> names = {"real.png", "real-link.png"};
  // The expected names come from the refused list because null.png is in it only where the device
  // node could be made.
  for (const auto& [name, reason] : refused) names.push_back(name);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(std::find(names.begin(), names.end(), e.path().filename().string()), names.end())
        << "left behind: " << e.path();
}

TEST(WriteOutput, ParentThatIsAFileCannotBeCreated) {
  velmora::test::TempDir dir;
  std::ofstream(dir.path() / "file") << "x";
  // The parent path is taken by a regular file, so no folder can be made there. The error names
  // that parent and not the output file.
  const auto written = write_output_file(dir.path() / "file" / "a.png", text_bytes("y"), false);
  EXPECT_TRUE(error_of(written).starts_with("cannot create " + (dir.path() / "file").string() + ": "))
      << error_of(written);
}

TEST(SameFile, SpellingsLinksAndInodes) {
  velmora::test::TempDir dir;
  const fs::path y = dir.path() / "x" / "y";
  fs::create_directories(y);
  std::ofstream(y / "a.png") << "a";
  std::ofstream(y / "b.png") << "b";
  fs::create_directory_symlink(y, dir.path() / "x" / "link");
  fs::create_symlink(y / "a.png", dir.path() / "a-link.png");
  // A hard link has no target path to resolve, so only comparing the files themselves can tell
  // that it is the same one.
  fs::create_hard_link(y / "a.png", dir.path() / "a-hard.png");
  const std::string base = dir.path().string();
  // Two spellings and whether they name one file. new.png exists under neither spelling, so it has
  // no inode to compare, and the answer must come from its folder and name. b.png is the
  // counter-example: same folder, different file.
  const std::tuple<std::string, std::string, bool> cases[] = {
      {base + "/x/y/a.png", base + "/x/y//a.png", true},       {base + "/x/y/./a.png", base + "/x/y/a.png", true},
      {base + "/a-link.png", base + "/x/y/a.png", true},        // symbolic link and its target
      {base + "/x/link/a.png", base + "/x/y/a.png", true},      // symlinked folder
      {base + "/x/link/new.png", base + "/x/y/new.png", true},  // not yet written, same folder
      {base + "/a-hard.png", base + "/x/y/a.png", true},        // hard link: same inode
      {base + "/x/y/a.png", base + "/x/y/b.png", false},       {"rel/a.png", "rel/a.png/", true},
  };
  // Both sides go through resolve_path first, so each row tests the two functions together.
  for (const auto& [a, b, same] : cases)
    EXPECT_EQ(same_file(resolve_path(a), resolve_path(b)), same) << a << " vs " << b;
}

TEST(WriteOutput, ATargetNamingItsSourceIsRefusedUpFrontAndAtTheWrite) {
  velmora::test::TempDir dir;
  const fs::path src = dir.path() / "a.png";
  std::ofstream(src) << "source";
  fs::create_symlink(src, dir.path() / "link.png");
  const auto source = resolve_path(src.string());
  // The output is spelled as link.png, so comparing path text alone would miss that it leads to
  // the source.
  EXPECT_EQ(error_of(output_target(source, resolve_path((dir.path() / "link.png").string()), true)),
            "refusing to overwrite the source image");
  // The identical path is refused with the last argument of output_target as the message; without
  // that argument the default wording above is used.
  EXPECT_EQ(error_of(output_target(source, source, false, "output path must not overwrite the source image")),
            "output path must not overwrite the source image");

  // A target made for another file is checked again when written: here it names the source.
  auto target = output_target(source, resolve_path((dir.path() / "b.png").string()), true);
  ASSERT_TRUE(target);
  // b.png passed the first check, and changing the path afterwards gets round it. The write has to
  // compare the path with the source again or a.png would be lost.
  target->path = source;
  EXPECT_EQ(error_of(write_output_file(*target, text_bytes("new"))), "refusing to overwrite the source image");
  EXPECT_EQ(slurp(src), "source");
}

TEST(OutputRecord, BackgroundRulesAndTheQualityClamp) {
  // A missing text, a blank one, one with two digits, which is neither the short nor the long
  // form, and a valid short form without the # sign.
  const std::optional<std::string> none, blank = " ", bad = "#12", red = "f00";
  const Rgb white = kWhite, r{255, 0, 0};
  // An empty third value means that the record is refused. The rules differ in what falls back to
  // white: BlankIsWhite lets missing and blank text do so, GivenMustParse only missing text, and
  // WhiteIfInvalid any text that does not parse.
  const std::tuple<BackgroundRule, std::optional<std::string>, std::optional<Rgb>> cases[] = {
      {BackgroundRule::BlankIsWhite, none, white},   {BackgroundRule::BlankIsWhite, blank, white},
      {BackgroundRule::BlankIsWhite, bad, {}},       {BackgroundRule::BlankIsWhite, red, r},
      {BackgroundRule::GivenMustParse, none, white}, {BackgroundRule::GivenMustParse, blank, {}},
      {BackgroundRule::GivenMustParse, bad, {}},     {BackgroundRule::GivenMustParse, red, r},
      {BackgroundRule::WhiteIfInvalid, none, white}, {BackgroundRule::WhiteIfInvalid, blank, white},
      {BackgroundRule::WhiteIfInvalid, bad, white},  {BackgroundRule::WhiteIfInvalid, red, r},
  };
  for (const auto& [rule, text, want] : cases) {
    const auto record = make_output_record(OutputFormat::Webp, 80, text, rule);
    const auto shown = text.value_or("(none)");
    if (!want) {
      // Reading the text is valid here because no row with a missing text expects an error.
      EXPECT_EQ(error_of(record), "invalid background color: " + *text) << int(rule) << " " << shown;
      continue;
    }
    ASSERT_TRUE(record) << int(rule) << " " << shown;
    EXPECT_EQ(record->background, *want) << int(rule) << " " << shown;
  }
  // Quality is held to 10 to 100 and not refused: 9 is raised to 10, 255 is lowered to 100, and
  // both ends pass unchanged.
  for (const auto [asked, used] : {std::pair{0, 10}, {9, 10}, {10, 10}, {55, 55}, {100, 100}, {255, 100}})
    EXPECT_EQ(make_output_record(OutputFormat::Jpeg, asked, none)->quality, used) << asked;
}

TEST(OutputRecord, OneEncodeForEveryFormatWithAndWithoutAlpha) {
  // The second pixel has alpha 0, so in JPEG it must turn into the background colour; the first is
  // opaque and keeps its own.
  const RgbaImage half{2, 1, PixelBytes{10, 20, 30, 255, 40, 50, 60, 0}};
  const RgbaImage opaque{2, 1, PixelBytes{10, 20, 30, 255, 40, 50, 60, 255}};
  const OutputRecord jpeg{OutputFormat::Jpeg, 70, Rgb{0, 0, 255}};
  const auto flat = reencode(jpeg, half).value();
  EXPECT_TRUE(flat.alpha_flattened);
  EXPECT_EQ(flat.quality, 70);
  // The bytes must equal flattening onto the record's background and then encoding at its quality.
  // Blue is used because a hard-coded white would not match.
  EXPECT_EQ(flat.bytes, encode_jpeg_bytes(flatten_alpha_onto(half, Rgb{0, 0, 255}), 70).value());
  // The flag reports that transparency was really removed, not merely that the raster had an alpha
  // channel.
  EXPECT_FALSE(reencode(jpeg, opaque)->alpha_flattened);
  // An opaque RGB raster encodes to the bytes of the same pixels given as RGBA.
  const RgbImage rgb{2, 1, PixelBytes{10, 20, 30, 40, 50, 60}};
  for (const auto format : {OutputFormat::Jpeg, OutputFormat::Png, OutputFormat::Webp}) {
    const OutputRecord out{format, 70, kWhite};
    EXPECT_EQ(reencode(out, rgb)->bytes, reencode(out, opaque)->bytes) << int(format);
  }
  const auto png = reencode(OutputRecord{OutputFormat::Png, 70, kWhite}, half).value();
  // PNG has no use for the 70 in the record, so the result reports no quality at all, and the
  // alpha is kept.
  EXPECT_EQ(png.quality, std::nullopt);
  EXPECT_TRUE(png.lossless);
  EXPECT_FALSE(png.alpha_flattened);
}

TEST(Colours, HexParsing) {
  // Surrounding blanks, one leading # and either case are accepted, with three or six digits. In
  // the short form each digit is doubled: f80 reads as ff 88 00, which is 255, 136, 0. The last
  // row uses full-width letters, which look like hex digits but are several bytes each.
  const std::pair<const char*, std::optional<Rgb>> cases[] = {
      {" #FFF ", Rgb{255, 255, 255}}, {"0a0B0c", Rgb{10, 11, 12}}, {"f80", Rgb{255, 136, 0}}, {"#abcd", std::nullopt},
      {"12345", std::nullopt},        {"#ggg", std::nullopt},      {"", std::nullopt},        {"##fff", std::nullopt},
      {"#ｆｆｆ", std::nullopt},
  };
  for (const auto& [text, want] : cases) {
    auto parsed = parse_hex_color(text);
    if (want) {
      ASSERT_TRUE(parsed) << text;
      EXPECT_EQ(*parsed, *want) << text;
    } else {
      // The message repeats the text as it was given.
      EXPECT_EQ(error_of(parsed), std::string("invalid background color: ") + text);
    }
  }
}

TEST(Colours, FlatteningAndUnpremultiplyAreExact) {
  const RgbaImage px{3, 1, PixelBytes{200, 100, 0, 128, 9, 9, 9, 0, 1, 2, 3, 255}};
  // Over white, 200 at alpha 128 gives (200 · 128 + 255 · 127) / 255 = 227.4, stored as 227. Alpha
  // 0 gives the background alone and alpha 255 the pixel's own colour.
  EXPECT_EQ(flatten_alpha_onto_white(px).pixels, (PixelBytes{227, 177, 127, 255, 255, 255, 1, 2, 3}));
  EXPECT_EQ(flatten_alpha_onto(px, Rgb{0, 0, 0}).pixels, (PixelBytes{100, 50, 0, 0, 0, 0, 1, 2, 3}));
  // 64 at alpha 128 gives 64 · 255 / 128 = 127.5, rounded up to 128, while 200 would give 398 and
  // is held at 255. A pixel with alpha 0 loses its colour, and the two bytes after the last whole
  // pixel stay untouched.
  std::vector<std::uint8_t> pre = {64, 64, 200, 128, 5, 6, 7, 0, 9, 8, 7, 255, 1, 2};
  unpremultiply_rgba(pre);
  EXPECT_EQ(pre, (std::vector<std::uint8_t>{128, 128, 255, 128, 0, 0, 0, 0, 9, 8, 7, 255, 1, 2}));
}

// Large rasters are scanned and flattened in bands of rows side by side: one translucent pixel in
// the last row, and a region that starts and ends inside bands, come out as in one pass.
TEST(Colours, FlatteningLargeRastersByBands) {
  const std::uint32_t w = 1501, h = 2203;
  RgbaImage image = RgbaImage::uninitialised(w, h);
  // Every fourth byte is alpha and set to 255; the colours follow the byte index, so pixels read
  // from the wrong place would show.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = (i % 4 == 3) ? 255 : std::uint8_t(i * 7);
  EXPECT_FALSE(has_transparency(image));
  // Byte offset of column 700 in the last row, so a scan that stops a row early would still call
  // the raster opaque.
  const std::size_t last = (std::size_t{h - 1} * w + 700) * 4;
  image.pixels[last + 3] = 0;
  EXPECT_TRUE(has_transparency(image));
  const RgbImage flat = flatten_alpha_onto(image, Rgb{1, 2, 3});
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    // The cleared pixel must show the background 1, 2, 3, which is c + 1 for channel c; all others
    // keep their colours.
    const bool cleared = i * 4 == last;
    for (int c = 0; c < 3; ++c) ASSERT_EQ(flat.pixels[i * 3 + c], cleared ? c + 1 : image.pixels[i * 4 + c]) << i;
  }
  for (const bool includes_it : {true, false}) {
    // The first region covers columns 400 to 1399 and rows 900 to 2202, so it holds the cleared
    // pixel at column 700. The second ends at row 1599 and misses it.
    const PixelRegion region{400, includes_it ? 900u : 100u, 1000, includes_it ? h - 900 : 1500};
    // Starts as the opposite of the expected answer, so the check fails if the call leaves the
    // flag unset.
    bool transparent = !includes_it;
    const RgbImage part = flatten_alpha_onto(image, Rgb{1, 2, 3}, region, &transparent);
    EXPECT_EQ(transparent, includes_it);
    for (std::uint32_t y = 0; y < region.height; ++y)
      for (std::uint32_t x = 0; x < region.width; ++x)
        ASSERT_EQ(part.pixels[(std::size_t{y} * region.width + x) * 3],
                  flat.pixels[(std::size_t{region.y + y} * w + region.x + x) * 3]);
  }
}

TEST(Orientation, EveryTransformOfATwoByThreeRaster) {
  // Pixels numbered 0..5 row by row in a 3 × 2 raster: 0 1 2 / 3 4 5.
  RgbaImage src{3, 2, PixelBytes(24)};
  // Only the first byte of each pixel carries the number; the order is read back from that byte.
  for (int i = 0; i < 6; ++i) src.pixels[i * 4] = std::uint8_t(i);
  // Each row gives the orientation, the new width and the pixel order. Values 5 to 8 swap the
  // sides, so the width becomes 2. Orientation 6 gives rows 3 0 / 4 1 / 5 2, a quarter turn
  // clockwise. 9 is outside the defined values and leaves the raster as it is.
  const std::tuple<int, std::uint32_t, std::vector<int>> cases[] = {
      {1, 3, {0, 1, 2, 3, 4, 5}}, {2, 3, {2, 1, 0, 5, 4, 3}}, {3, 3, {5, 4, 3, 2, 1, 0}},
      {4, 3, {3, 4, 5, 0, 1, 2}}, {5, 2, {0, 3, 1, 4, 2, 5}}, {6, 2, {3, 0, 4, 1, 5, 2}},
      {7, 2, {5, 2, 4, 1, 3, 0}}, {8, 2, {2, 5, 1, 4, 0, 3}}, {9, 3, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& [o, width, order] : cases) {
    const RgbaImage out = apply_exif_orientation(src, static_cast<std::uint16_t>(o));
    EXPECT_EQ(out.width, width) << o;
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) got.push_back(out.pixels[i * 4]);
    EXPECT_EQ(got, order) << "orientation " << o;
  }
}

TEST(Formats, ExtensionsAndJsonNames) {
  // Extensions come without the dot and match in any case; heif counts as Heic, while jpe is not
  // recognised.
  const std::pair<const char*, std::optional<SourceFormat>> ext[] = {{"JPG", SourceFormat::Jpeg},
                                                                     {"Jpeg", SourceFormat::Jpeg},
                                                                     {"TIF", SourceFormat::Tiff},
                                                                     {"heif", SourceFormat::Heic},
                                                                     {"webp", SourceFormat::Webp},
                                                                     {"jpe", std::nullopt},
                                                                     {"", std::nullopt}};
  for (const auto& [e, want] : ext) EXPECT_EQ(source_format_from_extension(e), want) << e;
  EXPECT_EQ(deserialize_output_format(Json("png")).value(), OutputFormat::Png);
  // A variant may also be written as an object with the name as its one key and null as the value.
  EXPECT_EQ(deserialize_output_format(Json::parse(R"({"webp": null})")).value(), OutputFormat::Webp);
  // Unlike extensions, these names must match in case.
  EXPECT_EQ(error_of(deserialize_output_format(Json("PNG"))),
            "unknown variant `PNG`, expected one of `jpeg`, `png`, `webp`");
  OJson record;
  serialize_output_format_field(record, "format", OutputFormat::Jpeg);
  EXPECT_EQ(record.dump(), R"({"format":"jpeg"})");
}

}  // namespace
}  // namespace velmora::imaging
