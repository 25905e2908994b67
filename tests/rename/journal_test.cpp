#include "rename/journal.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "rename_fixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using Layout = std::map<std::string, std::string>;

std::string name_field(std::string_view name) {
  std::string out;
  const auto n = static_cast<std::uint32_t>(name.size());
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((n >> shift) & 0xFF));
  return out.append(name);
}

std::string entry(std::string_view staging, std::string_view from, std::string_view to) {
  std::string out(1, 'E');
  for (const auto name : {staging, from, to}) out += name_field(name);
  return out;
}

const std::string kHeader = "velmora-rename-journal 1\n";

// Writes a journal and its pointer as a batch that died would have left them.
void leave_journal(const FileTree& t, const fs::path& index, const std::string& name, const std::string& body) {
  fs::create_directories(index);
  std::ofstream(t.at(name), std::ios::binary) << kHeader << body;
  std::ofstream(index / ("1-" + name), std::ios::binary) << t.at(name);
}

TEST(RenameJournal, ReadingKeepsOnlyPlainNamesOfTheFolderAndStopsAtATornRecord) {
  const std::string bytes = kHeader + entry(".velmora-rename-1-1.tmp", "a.jpg", "b.jpg") +
                            entry(".velmora-rename-1-2.tmp", "../a.jpg", "b.jpg") +
                            entry(".velmora-rename-1-3.tmp", "a.jpg", "sub/b.jpg") +
                            entry("photo.jpg", "a.jpg", "b.jpg") + entry(".velmora-rename-1-4.tmp", "", "") +
                            entry(".velmora-rename-1-5.tmp", std::string("c\xff\n.jpg", 7), "") + "C" +
                            entry(".velmora-rename-1-6.tmp", "d.jpg", "e.jpg").substr(0, 20);
  const auto content = rename::parse_journal(bytes);
  ASSERT_EQ(content.entries.size(), 2u);
  EXPECT_EQ(content.entries[0].from, "a.jpg");
  EXPECT_EQ(content.entries[0].to, "b.jpg");
  EXPECT_EQ(content.entries[1].from, std::string("c\xff\n.jpg", 7)) << "any byte but NUL and '/'";
  EXPECT_TRUE(content.committed);
  EXPECT_TRUE(rename::parse_journal("not a journal" + entry(".velmora-rename-1-1.tmp", "a", "")).entries.empty());
}

// A child stages files through the journal and dies (no destructor runs) before or after the
// point of no return; recovery then puts each file under one of its names.
TEST(RenameJournal, RecoveryGoesBackBeforeThePointOfNoReturnAndOnAfterIt) {
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed);
    FileTree t;
    const fs::path index = t.path() / ".index";
    t.write("a.jpg", "A");
    t.write("b.jpg", "B");
    t.write("c.jpg", "C");
    fs::create_directory(t.path() / "elsewhere");
    const std::string a = t.at("a.jpg"), b = t.at("b.jpg"), c = t.at("c.jpg"), x = t.at("x.jpg");
    const std::string away = t.at("elsewhere/c.jpg");
    const pid_t child = ::fork();
    if (child == 0) {
      rename::StagingJournals journals(index);
      const auto staged = journals.stage({{&a, &b}, {&b, &a}, {&c, &away}});
      if (committed) {
        journals.commit();
        rename::move_noreplace(staged[0].path, b);  // the first file took its new name
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    rename::recover_staged_files(index);
    // A swap goes back whole, or on whole; a file bound for another folder always goes back.
    const Layout expected = committed ? Layout{{"a.jpg", "B"}, {"b.jpg", "A"}, {"c.jpg", "C"}}
                                      : Layout{{"a.jpg", "A"}, {"b.jpg", "B"}, {"c.jpg", "C"}};
    EXPECT_EQ(t.layout(), expected);
    EXPECT_TRUE(fs::is_empty(index));
    EXPECT_FALSE(fs::exists(x));
  }
}

rename::StagePoint kill_point;
void exit_at(rename::StagePoint point) {
  if (point == kill_point) ::_exit(0);
}

// A kill as a folder's journal is being set up, while its pointer is still hidden and empty or
// once the journal holds its header: recovery leaves neither file behind.
TEST(RenameJournal, AKillWhileAJournalIsSetUpLeavesNothingAfterRecovery) {
  for (const auto point : {rename::StagePoint::PointerOpened, rename::StagePoint::JournalWritten}) {
    SCOPED_TRACE(static_cast<int>(point));
    FileTree t;
    const fs::path index = t.path() / ".index";
    t.write("a.jpg", "A");
    const std::string a = t.at("a.jpg"), b = t.at("b.jpg");
    kill_point = point;
    const pid_t child = ::fork();
    if (child == 0) {
      rename::set_stage_hook(&exit_at);
      rename::StagingJournals journals(index);
      journals.stage({{&a, &b}});
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child reached the point";
    EXPECT_GT(std::distance(fs::directory_iterator(index), fs::directory_iterator()), 0);
    rename::recover_staged_files(index);
    EXPECT_EQ(t.layout(), (Layout{{"a.jpg", "A"}}));
    EXPECT_TRUE(fs::is_empty(index));
  }
}

TEST(RenameJournal, JournalsOfRunningBatchesLinksAndOtherFilesAreLeftAlone) {
  FileTree t;
  const fs::path index = t.path() / ".index";
  t.write(".velmora-rename-7-1.tmp", "staged");
  t.write("keep.jpg", "K");
  // Held locked, as a running batch holds its journal.
  leave_journal(t, index, ".velmora-rename-7-1.journal", entry(".velmora-rename-7-1.tmp", "a.jpg", ""));
  const int held = ::open(t.at(".velmora-rename-7-1.journal").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  // A journal that is a link is not read, and an entry naming an ordinary file never moves it.
  fs::create_directory(t.path() / "other");
  t.write("other/.velmora-rename-8-1.journal", kHeader + entry(".velmora-rename-7-1.tmp", "moved.jpg", ""));
  fs::create_symlink(t.at("other/.velmora-rename-8-1.journal"), t.at(".velmora-rename-8-1.journal"));
  std::ofstream(index / "1-.velmora-rename-8-1.journal", std::ios::binary) << t.at(".velmora-rename-8-1.journal");
  leave_journal(t, index, ".velmora-rename-9-1.journal", entry("keep.jpg", "taken.jpg", ""));
  // A running batch's pointer, written before its journal, and one it is still writing.
  std::ofstream(index / "2-.velmora-rename-10-1.journal", std::ios::binary) << t.at(".velmora-rename-10-1.journal");
  const int pointer_held = ::open((index / "2-.velmora-rename-10-1.journal").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(pointer_held, LOCK_EX), 0);
  std::ofstream(index / fmt::format(".{}-3", ::getpid()), std::ios::binary);
  rename::recover_staged_files(index);
  EXPECT_FALSE(fs::exists(t.at("moved.jpg")));
  EXPECT_FALSE(fs::exists(t.at("taken.jpg")));
  EXPECT_TRUE(fs::exists(t.at("keep.jpg")));
  EXPECT_TRUE(fs::exists(t.at(".velmora-rename-7-1.tmp")));
  EXPECT_EQ(std::distance(fs::directory_iterator(index), fs::directory_iterator()), 3) << "only the held ones";
  ::close(held);
  ::close(pointer_held);
  fs::remove(index / fmt::format(".{}-3", ::getpid()));

  // Once unlocked, the first journal is recovered and every pointer is gone.
  rename::recover_staged_files(index);
  EXPECT_EQ(t.layout().at("a.jpg"), "staged");
  EXPECT_TRUE(fs::is_empty(index));
}

}  // namespace
}  // namespace velmora::test
