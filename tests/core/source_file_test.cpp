// Reading a source file: what it refuses and how it says so, and the one extension parser.

#include <gtest/gtest.h>

#include <fstream>

#include "core/paths.h"
#include "core/source_file.h"
#include "support/test_app.h"
#include "support/unreadable_sources.h"

namespace velmora::test {
namespace {

TEST(SourceFile, RefusesWhatIsNoRegularFileAtOnceAndReadsTheRest) {
  TempDir dir;
  const auto cases = make_unreadable_sources(dir.path());
  std::vector<std::string> fifos;
  // Collected before the loop below because each call is given the whole list, not just the path
  // under test.
  for (const auto& c : cases) fifos.push_back(c.path);
  for (const auto& c : cases) {
    // Only the error text crosses the thread: a read that succeeds answers with a text of its own.
    const std::function<std::string()> step = [&] {
      const auto read = read_source(resolve_path(c.path));
      return read ? std::string("read succeeded") : read.error();
    };
    std::string error;
    ASSERT_TRUE(answers_without_a_writer(step, error, fifos)) << c.label;
    EXPECT_EQ(error, "cannot read " + c.path + ": " + c.reason) << c.label;
  }
  const auto missing = (dir.path() / "missing.png").string();
  // Same shape as the refusals above: "cannot read", the path, then the system's reason.
  EXPECT_EQ(read_source(resolve_path(missing)).error(), "cannot read " + missing + ": No such file or directory");

  const auto small = dir.path() / "small.png";
  std::ofstream(small) << "0123456789";
  EXPECT_EQ(read_source(resolve_path(small.string())).value(), SourceBytes({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
  // The file holds ten bytes, one more than the limit of 9, so it is refused whole and not cut
  // short.
  EXPECT_EQ(read_source(resolve_path(small.string()), 9).error(),
            "cannot read " + small.string() + ": the file is larger than 9 bytes");
  const auto file = SourceFile::open(resolve_path(small.string())).value();
  EXPECT_EQ(file.size(), 10u);
  EXPECT_EQ(file.read_prefix(4).value(), SourceBytes({'0', '1', '2', '3'}));
}

TEST(Paths, OneExtensionRuleAndTheRecordOfAResolvedPath) {
  // Each row is a name, its key and its stem. Only the last dot counts, and a leading dot starts
  // no extension. "photo." has an empty key, while "bad.\xff" has none at all, though its stem is
  // still cut at the dot.
  const std::tuple<std::string, std::optional<std::string>, std::string> cases[] = {
      {"photo.JPG", "jpg", "photo"}, {"a.tar.GZ", "gz", "a.tar"}, {".profile", std::nullopt, ".profile"},
      {"README", std::nullopt, "README"}, {"photo.", "", "photo"}, {"bad.\xff", std::nullopt, "bad"},
  };
  for (const auto& [name, key, stem] : cases) {
    EXPECT_EQ(extension_key(name), key) << name;
    EXPECT_EQ(split_file_name(name).stem, stem) << name;
  }
  TempDir dir;
  std::ofstream(dir.path() / "A.PNG") << "x";
  std::filesystem::create_directory(dir.path() / "sub");
  // The folder sub has to exist, because the system follows it before stepping back through "..".
  // The name keeps its capitals while the extension is lowered.
  const ResolvedPath r = resolve_path((dir.path() / "sub" / ".." / "A.PNG").string());
  EXPECT_EQ(r.name, "A.PNG");
  EXPECT_EQ(r.extension, "png");
  EXPECT_EQ(r.canonical, std::filesystem::canonical(dir.path() / "A.PNG").string());
  // The invalid byte is shown as U+FFFD, the replacement character.
  EXPECT_EQ(resolve_path("/tmp/\xff.png").display, "/tmp/\xEF\xBF\xBD.png");
  // A path ending in ".." has no file name to take, so the whole text stands in for it.
  EXPECT_EQ(resolve_path("photos/..").name, "photos/..");
}

}  // namespace
}  // namespace velmora::test
