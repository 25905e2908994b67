/*
 * Runs whole rename batches on real files and compares the tree they leave, not just the result
 * they report. The in-place cases come from a table: one parameterised body writes the files,
 * executes the batch, then checks outcomes, layout, contents and history. Copy mode, a second file
 * system and a folder without write permission have tests of their own, and the last test calls
 * the path helpers directly. Results are turned into paths relative to the tree, so expected
 * strings do not depend on where it lies.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "rename/plan.h"
#include "rename/rename.h"
#include "rename_fixture.h"

namespace velmora::test {
namespace {

using rename::ConflictPolicy;
using rename::RenameOutputMode;
using Layout = std::map<std::string, std::string>;

// One batch and what must come of it. The entries are requested in the order given, which matters
// under Skip and AutoSuffix: of two entries after the same name, the first gets it. An aborted
// batch may report a single outcome for several entries.
struct PlanCase {
  std::string name;
  Layout files;
  ConflictPolicy policy;
  std::vector<std::pair<std::string, std::string>> entries;  // relative source, target
  Layout after;
  std::vector<std::string> outcomes;  // per entry in result order: "applied", "skipped:<reason>", "failed:<text>"
};

// Flattens a result into one list: applied entries first, then skipped, then failed. This is not
// the order of the request, so a missing file requested second can still come last. Applied
// entries show the target really used, including a suffix added on the way.
std::vector<std::string> outcomes_of(const rename::RenameExecuteResult& r, const FileTree& t) {
  std::vector<std::string> out;
  const auto rel = [&](const std::string& p) { return std::filesystem::relative(p, t.path()).string(); };
  for (const auto& a : r.applied) out.push_back("applied " + rel(a.target));
  for (const auto& s : r.skipped) out.push_back("skipped:" + s.reason);
  for (const auto& f : r.failed) out.push_back("failed:" + f.error);
  return out;
}

// What Abort reports when a target is taken; Skip reports the same situation as
// "skipped:conflict".
const std::string kConflict = "failed:target file already exists or duplicates another item";

// GoogleTest finds this overload by the argument's type and prints the case's name in failure
// messages in place of its raw bytes.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class InPlacePlans : public ::testing::TestWithParam<PlanCase> {};

// Layout ties names to contents and so catches a file that ended under the wrong name. The
// contents taken before and after must agree although names change, which catches a file
// overwritten or left twice. In Swap, a.jpg and b.jpg trade places: neither target is free at the
// start, yet both entries must be applied.
TEST_P(InPlacePlans, EndWithEveryFileUnderOneName) {
  const auto& c = GetParam();
  FileTree t;
  for (const auto& [name, content] : c.files) t.write(name, content);
  const auto before = t.contents();
  rename::RenameManager manager;
  rename::RenameExecuteRequest request{RenameOutputMode::Inplace, {}, c.policy};
  for (const auto& [s, d] : c.entries) request.entries.push_back({t.at(s), t.at(d)});
  const auto result = rename::execute_batch(manager, request);
  EXPECT_EQ(outcomes_of(result, t), c.outcomes);
  EXPECT_EQ(t.layout(), c.after);
  EXPECT_EQ(t.contents(), before) << "nothing lost, nothing duplicated";
  // A batch that applied nothing leaves no history entry; one that applied at least one rename
  // leaves exactly one, however many files it moved.
  EXPECT_EQ(manager.history_count(), result.applied.empty() ? 0u : 1u);
}

// The function at the end names each test after its case, so names must be unique and made of
// letters and digits. In SuffixPastTakenNames, p asks for photo.jpg; that and photo_1.jpg are both
// taken, so it becomes photo_2.jpg.
INSTANTIATE_TEST_SUITE_P(
    Rename, InPlacePlans,
    ::testing::Values(
        PlanCase{"Swap",
                 {{"a.jpg", "A"}, {"b.jpg", "B"}},
                 ConflictPolicy::Abort,
                 {{"a.jpg", "b.jpg"}, {"b.jpg", "a.jpg"}},
                 {{"a.jpg", "B"}, {"b.jpg", "A"}},
                 {"applied b.jpg", "applied a.jpg"}},
        PlanCase{"Cycle",
                 {{"a", "A"}, {"b", "B"}, {"c", "C"}},
                 ConflictPolicy::Abort,
                 {{"a", "b"}, {"b", "c"}, {"c", "a"}},
                 {{"a", "C"}, {"b", "A"}, {"c", "B"}},
                 {"applied b", "applied c", "applied a"}},
        PlanCase{"CaseOnly",
                 {{"IMG_1.JPG", "I"}},
                 ConflictPolicy::Abort,
                 {{"IMG_1.JPG", "img_1.jpg"}},
                 {{"img_1.jpg", "I"}},
                 {"applied img_1.jpg"}},
        PlanCase{"Unchanged", {{"a", "A"}}, ConflictPolicy::Abort, {{"a", "a"}}, {{"a", "A"}}, {"skipped:unchanged"}},
        PlanCase{"SameTargetAnyCaseSkip",
                 {{"p", "P"}, {"q", "Q"}},
                 ConflictPolicy::Skip,
                 {{"p", "x.png"}, {"q", "X.PNG"}},
                 {{"x.png", "P"}, {"q", "Q"}},
                 {"applied x.png", "skipped:conflict"}},
        PlanCase{"SameTargetAnyCaseSuffix",
                 {{"p", "P"}, {"q", "Q"}},
                 ConflictPolicy::AutoSuffix,
                 {{"p", "x.png"}, {"q", "X.PNG"}},
                 {{"x.png", "P"}, {"X_1.PNG", "Q"}},
                 {"applied x.png", "applied X_1.PNG"}},
        PlanCase{"SameTargetAnyCaseAbort",
                 {{"p", "P"}, {"q", "Q"}},
                 ConflictPolicy::Abort,
                 {{"p", "x.png"}, {"q", "X.PNG"}},
                 {{"p", "P"}, {"q", "Q"}},
                 {kConflict}},
        PlanCase{"UnicodeCaseCollides",
                 {{"p", "P"}, {"\xC3\xA4pfel.jpg", "E"}},
                 ConflictPolicy::Skip,
                 {{"p", "\xC3\x84pfel.jpg"}},
                 {{"p", "P"}, {"\xC3\xA4pfel.jpg", "E"}},
                 {"skipped:conflict"}},
        PlanCase{"SuffixPastTakenNames",
                 {{"p", "P"}, {"photo.jpg", "1"}, {"photo_1.jpg", "2"}},
                 ConflictPolicy::AutoSuffix,
                 {{"p", "photo.jpg"}},
                 {{"photo.jpg", "1"}, {"photo_1.jpg", "2"}, {"photo_2.jpg", "P"}},
                 {"applied photo_2.jpg"}},
        // b cannot leave (its target z is taken), so a may not take b's name, nor c a's.
        PlanCase{"SkipChainOntoStayingSource",
                 {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"z", "Z"}},
                 ConflictPolicy::Skip,
                 {{"b", "z"}, {"a", "b"}, {"c", "a"}},
                 {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"z", "Z"}},
                 {"skipped:conflict", "skipped:conflict", "skipped:conflict"}},
        PlanCase{"MissingSourceAborts",
                 {{"a", "A"}},
                 ConflictPolicy::Abort,
                 {{"a", "b"}, {"gone", "c"}},
                 {{"a", "A"}},
                 {"failed:source file does not exist"}},
        PlanCase{"MissingSourceSkipGoesOn",
                 {{"a", "A"}},
                 ConflictPolicy::Skip,
                 {{"a", "b"}, {"gone", "c"}},
                 {{"b", "A"}},
                 {"applied b", "failed:source file does not exist"}},
        PlanCase{"MoveIntoNewFolder",
                 {{"a", "A"}},
                 ConflictPolicy::Abort,
                 {{"a", "sub/deeper/a2"}},
                 {{"sub/deeper/a2", "A"}},
                 {"applied sub/deeper/a2"}},
        PlanCase{"FolderPartIsAFile",
                 {{"a", "A"}, {"f", "F"}},
                 ConflictPolicy::Skip,
                 {{"a", "f/a"}},
                 {{"a", "A"}, {"f", "F"}},
                 {"failed:cannot finalize rename: Not a directory (os error 20)"}},
        PlanCase{"NameLimits",
                 {{"a", "A"}, {"b", "B"}},
                 ConflictPolicy::Skip,
                 {{"a", std::string(255, 'n')},
                  {"b", std::string(256, 'm')},
                  {"b", ".."},
                  {"b", std::string("x\0y", 3)},
                  {"b", std::string("f\0/b2", 5)},  // the system would see the folder part as "f"
                  {std::string("b\0c", 3), "b3"}},
                 {{std::string(255, 'n'), "A"}, {"b", "B"}},
                 {"applied " + std::string(255, 'n'), "failed:target filename exceeds 255 bytes",
                  "failed:invalid target filename", "failed:target filename contains forbidden characters",
                  "failed:target filename contains forbidden characters", "failed:source file does not exist"}}),
    [](const auto& info) { return info.param.name; });

// A rename cannot cross file systems and fails with error 18. The failure comes in the finalizing
// step, so the source must be back under its own name afterwards.
TEST(RenameExecute, CrossDeviceTargetIsPutBack) {
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system";
  struct stat a {
  }, b{};
  FileTree t;
  t.write("a", "A");
  ::stat(t.path().c_str(), &a);
  ::stat("/dev/shm", &b);
  // The test means something just when the two places are on different devices, so it is skipped
  // where they share one.
  if (a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is on the same device";
  // The process id keeps test processes that run at the same time from using the same name.
  const std::string far = "/dev/shm/velmora-rename-test-" + std::to_string(::getpid());
  rename::RenameManager manager;
  auto r = rename::execute_batch(manager, {RenameOutputMode::Inplace, {{t.at("a"), far}}, ConflictPolicy::Abort});
  ASSERT_EQ(r.failed.size(), 1u);
  EXPECT_EQ(r.failed[0].error, "cannot finalize rename: Invalid cross-device link (os error 18)");
  EXPECT_EQ(t.layout(), (Layout{{"a", "A"}}));
  EXPECT_FALSE(std::filesystem::exists(far));
}

// Runs `work` as an unprivileged user when the tests run as the superuser, whom folder
// permissions do not bind; answers its exit status.
int as_unprivileged(const FileTree& t, const std::function<int()>& work) {
  // An ordinary user is already bound by folder permissions, so the work runs right here without a
  // child process.
  if (::geteuid() != 0) return work();
  // The unprivileged user is given the whole tree so that it can write in the ordinary folders. A
  // folder with mode 0555 still refuses it, because the mode binds the owner as well.
  for (const auto& e : std::filesystem::recursive_directory_iterator(t.path()))
    ::lchown(e.path().c_str(), 65534, 65534);
  ::chown(t.path().c_str(), 65534, 65534);
  // Giving up superuser rights cannot be undone in a process, so a child does it and the parent
  // keeps its own for the steps that follow.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group has to change first: once the user id is dropped, the process may no longer set
    // its group. Status 99 marks a failed switch, apart from the 0 and 1 that the work returns.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    ::_exit(work());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // 98 stands for a child that did not exit by itself, for example one ended by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// The three entries meet the read-only folder in different ways. a stays in rw and is applied. b
// cannot leave its name in ro, so it fails while staging. c leaves rw but cannot enter ro, so it
// fails while finalizing and has to return to rw/c.
TEST(RenameExecute, ReadOnlyFolderMidBatchKeepsItsFiles) {
  FileTree t;
  t.write("rw/a", "A");
  t.write("ro/b", "B");
  t.write("rw/c", "C");
  ::chmod(t.at("ro").c_str(), 0555);
  // The work may run in a child process, where a failed expectation would not reach this one. It
  // therefore sums up its checks in an exit status.
  const int status = as_unprivileged(t, [&] {
    rename::RenameManager manager;
    auto r = rename::execute_batch(
        manager, {RenameOutputMode::Inplace,
                  {{t.at("rw/a"), t.at("rw/a2")}, {t.at("ro/b"), t.at("ro/b2")}, {t.at("rw/c"), t.at("ro/c")}},
                  ConflictPolicy::Skip});
    // Failures are expected in this order, with the staging error of b ahead of the finalizing
    // error of c.
    const bool ok = r.applied.size() == 1 && r.failed.size() == 2 &&
                    r.failed[0].error == "cannot stage rename: Permission denied (os error 13)" &&
                    r.failed[1].error == "cannot finalize rename: Permission denied (os error 13)";
    return ok ? 0 : 1;
  });
  ::chmod(t.at("ro").c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t.layout(), (Layout{{"rw/a2", "A"}, {"ro/b", "B"}, {"rw/c", "C"}}));
}

TEST(RenameExecute, BatchIdsCountEveryRequest) {
  rename::RenameManager manager;
  const auto first = rename::execute_batch(manager, {});
  // This batch fails on a missing source and still takes a number of its own, as the empty request
  // before it did.
  const auto second = rename::execute_batch(
      manager, {RenameOutputMode::Copy, {{"/nonexistent/a", "/nonexistent/b"}}, ConflictPolicy::Abort});
  // Skips the seven characters of "rename-". The first number is taken as it comes, because the
  // counter need not start at a known value here.
  const auto n = std::stoull(first.batch_id.substr(7));
  EXPECT_EQ(first.batch_id, "rename-" + std::to_string(n));
  EXPECT_EQ(second.batch_id, "rename-" + std::to_string(n + 1));
  EXPECT_TRUE(first.applied.empty() && first.skipped.empty() && first.failed.empty());
}

TEST(RenameCopy, CopiesValidEntriesAndCreatesTheFolder) {
  FileTree t;
  t.write("a", "A");
  t.write("b", "B");
  t.write("out/taken", "T");
  rename::RenameManager manager;
  // The entries are a plain copy into a folder still to be created, a missing source, a file
  // copied onto itself, and a target that differs from the existing out/taken by case alone. Under
  // Skip the last three do not stop the first.
  auto r = rename::execute_batch(manager, {RenameOutputMode::Copy,
                                           {{t.at("a"), t.at("new/a")},
                                            {t.at("gone"), t.at("new/g")},
                                            {t.at("b"), t.at("b")},
                                            {t.at("b"), t.at("out/TAKEN")}},
                                           ConflictPolicy::Skip});
  EXPECT_EQ(outcomes_of(r, t), (std::vector<std::string>{"applied new/a", "skipped:conflict", "skipped:conflict",
                                                         "failed:source file does not exist"}));
  EXPECT_EQ(t.layout(), (Layout{{"a", "A"}, {"b", "B"}, {"new/a", "A"}, {"out/taken", "T"}}));
  // Under Abort the conflict of the second entry also stops the first, which is valid by itself,
  // so c must not appear.
  auto aborted = rename::execute_batch(
      manager,
      {RenameOutputMode::Copy, {{t.at("a"), t.at("c")}, {t.at("b"), t.at("out/TAKEN")}}, ConflictPolicy::Abort});
  EXPECT_TRUE(aborted.applied.empty());
  EXPECT_FALSE(std::filesystem::exists(t.at("c")));
  // The one history entry belongs to the first batch; the aborted one copied nothing and adds
  // none.
  EXPECT_EQ(manager.history_count(), 1u);
}

// 0640 differs from the 0644 that a new file gets under the common umask of 022, so a copy that
// ignored the source's mode would be noticed.
TEST(RenameCopy, KeepsPermissionBits) {
  FileTree t;
  t.write("a", "A");
  ::chmod(t.at("a").c_str(), 0640);
  rename::RenameManager manager;
  rename::execute_batch(manager, {RenameOutputMode::Copy, {{t.at("a"), t.at("b")}}, ConflictPolicy::Abort});
  struct stat st {};
  ASSERT_EQ(::stat(t.at("b").c_str(), &st), 0);
  // Removes the file type but keeps the set-id and sticky bits, so a copy that gained one of them
  // would fail too.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(RenamePaths, KeysAndSuffixes) {
  // The key drops doubled slashes and "." parts and lowers letters beyond ASCII as well: the bytes
  // C3 84 (Ä) become C3 A4 (ä). Paths that differ just in these ways share one key.
  EXPECT_EQ(rename::path_key("/A//B/./\xC3\x84.JPG"), "/a/b/\xC3\xA4.jpg");
  // The full mapping: capital I with dot above becomes i followed by a combining dot.
  EXPECT_EQ(rename::path_key("\xC4\xB0"), "i\xCC\x87");
  // The number goes before the last extension, so "IMG.tar.gz" is split into "IMG.tar" and ".gz".
  EXPECT_EQ(rename::auto_suffix_target("/nonexistent/IMG.tar.gz", {}), "/nonexistent/IMG.tar_1.gz");
  // A leading dot does not start an extension, so the number goes at the end. The second argument
  // holds names to avoid: _1 is among them, which leaves _2.
  EXPECT_EQ(rename::auto_suffix_target("/nonexistent/.profile", {"/nonexistent/.profile_1"}),
            "/nonexistent/.profile_2");
  // No value means the name is accepted. A trailing "." part is passed over here, while "/" has no
  // file name at all and is refused.
  EXPECT_EQ(rename::validate_target_name("a/b/."), std::nullopt);
  EXPECT_EQ(rename::validate_target_name("/"), "invalid target filename");
}

}  // namespace
}  // namespace velmora::test
