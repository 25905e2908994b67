/*
 * Runs rename and copy batches on a temporary tree, optionally changes files as a user might, then
 * undoes the batch and compares disk contents, error texts and counts. A table of cases drives one
 * shared test body, and a separate test covers the depth and order of the history. The manager
 * passed to each batch holds the history that the later undo consumes, so both steps must use the
 * same object.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "rename/rename.h"
#include "rename_fixture.h"

namespace velmora::test {
namespace {

using rename::ConflictPolicy;
using rename::RenameOutputMode;
using Layout = std::map<std::string, std::string>;

// One row of the table, filled by position, so reordering the fields means reordering every row.
// Paths are relative to the tree. The layout in `after` must match the disk completely, and
// `failed` lists error texts in the order the undo reports them.
struct UndoCase {
  std::string name;
  Layout files;
  RenameOutputMode mode;
  std::vector<std::pair<std::string, std::string>> entries;
  std::function<void(const FileTree&)> meddle;  // what the user did between the batch and the undo
  Layout after;
  std::vector<std::string> failed;
  std::size_t restored;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of the type.
// Failures then show the case name instead of a raw dump of the object.
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class UndoCases : public ::testing::TestWithParam<UndoCase> {};

// A partial failure still counts as a successful undo: the call returns a result, and each file
// that had to stay appears in its failed list.
TEST_P(UndoCases, RestoreWhatCanGoBackAndKeepTheRest) {
  const auto& c = GetParam();
  // The tree comes before any batch because its constructor points XDG_DATA_HOME at a private
  // folder, where batches keep their journal pointers.
  FileTree t;
  for (const auto& [name, content] : c.files) t.write(name, content);
  rename::RenameManager manager;
  rename::RenameExecuteRequest request{c.mode, {}, ConflictPolicy::Abort};
  for (const auto& [s, d] : c.entries) request.entries.push_back({t.at(s), t.at(d)});
  const auto done = rename::execute_batch(manager, request);
  // Stops here unless the whole batch was applied, since the expectations below assume that every
  // entry took effect.
  ASSERT_EQ(done.applied.size(), c.entries.size());
  // Rows with nullptr hold an empty function, and calling that would throw.
  if (c.meddle) c.meddle(t);
  // Taken after the meddling, so files the user deleted or added are already accounted for and
  // only the undo can change the list.
  const auto before_undo = t.contents();
  auto undo = manager.undo_last();
  ASSERT_TRUE(undo) << undo.error();
  std::vector<std::string> failed;
  for (const auto& f : undo->failed) failed.push_back(f.error);
  EXPECT_EQ(failed, c.failed);
  EXPECT_EQ(undo->restored.size(), c.restored);
  // The batch leaves the history even when some files could not go back, so a failed file gets no
  // second try.
  EXPECT_EQ(undo->remaining_undo_count, 0u);
  EXPECT_EQ(t.layout(), c.after);
  // Only in-place undo merely moves files. Undoing a copy deletes it, so there the contents are
  // expected to shrink.
  if (c.mode == RenameOutputMode::Inplace) {
    EXPECT_EQ(t.contents(), before_undo) << "nothing lost, nothing duplicated";
  }
  EXPECT_EQ(manager.undo_last().error(), "no rename history to undo");
}

// Shared by the rows in which something else sits at the old name, including one where that is a
// file of the same batch.
const std::string kOccupied = "original path is now occupied by another file";

// In StayingFileBlocksTheChain the batch leaves Y at z and X at y. The new x keeps X at y, and
// that in turn keeps Y at z, so both fail and none is restored. A file that vanished is an error
// in place, because its content is gone, but a copy that vanished is no failure: CopiesRemoved
// counts one restored and none failed. Row names become part of the test names, so they must be
// unique and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rename, UndoCases,
                         ::testing::Values(UndoCase{"Swap",
                                                    {{"a.jpg", "A"}, {"b.jpg", "B"}},
                                                    RenameOutputMode::Inplace,
                                                    {{"a.jpg", "b.jpg"}, {"b.jpg", "a.jpg"}},
                                                    nullptr,
                                                    {{"a.jpg", "A"}, {"b.jpg", "B"}},
                                                    {},
                                                    2},
                                           UndoCase{"CaseOnly",
                                                    {{"IMG_1.JPG", "I"}},
                                                    RenameOutputMode::Inplace,
                                                    {{"IMG_1.JPG", "img_1.jpg"}},
                                                    nullptr,
                                                    {{"IMG_1.JPG", "I"}},
                                                    {},
                                                    1},
                                           UndoCase{"RenamedFileDeleted",
                                                    {{"a", "A"}, {"b", "B"}},
                                                    RenameOutputMode::Inplace,
                                                    {{"a", "a2"}, {"b", "b2"}},
                                                    [](const FileTree& t) { std::filesystem::remove(t.at("a2")); },
                                                    {{"b", "B"}},
                                                    {"renamed file no longer exists on disk"},
                                                    1},
                                           UndoCase{"UserFileAtOldName",
                                                    {{"a", "A"}, {"b", "B"}},
                                                    RenameOutputMode::Inplace,
                                                    {{"a", "a2"}, {"b", "b2"}},
                                                    [](const FileTree& t) { t.write("a", "NEW"); },
                                                    {{"a", "NEW"}, {"a2", "A"}, {"b", "B"}},
                                                    {kOccupied},
                                                    1},
                                           // x's new file keeps X at y, so Y cannot go back onto y either.
                                           UndoCase{"StayingFileBlocksTheChain",
                                                    {{"x", "X"}, {"y", "Y"}},
                                                    RenameOutputMode::Inplace,
                                                    {{"y", "z"}, {"x", "y"}},
                                                    [](const FileTree& t) { t.write("x", "NEW"); },
                                                    {{"x", "NEW"}, {"y", "X"}, {"z", "Y"}},
                                                    {kOccupied, kOccupied},
                                                    0},
                                           UndoCase{"CopiesRemoved",
                                                    {{"a", "A"}},
                                                    RenameOutputMode::Copy,
                                                    {{"a", "c1"}, {"a", "c2"}},
                                                    [](const FileTree& t) { std::filesystem::remove(t.at("c2")); },
                                                    {{"a", "A"}},
                                                    {},
                                                    1},
                                           UndoCase{"EditedCopyKept",
                                                    {{"a", "A"}, {"b", "B"}},
                                                    RenameOutputMode::Copy,
                                                    {{"a", "c1"}, {"b", "c2"}},
                                                    [](const FileTree& t) { t.write("c1", "EDITED BY THE USER"); },
                                                    {{"a", "A"}, {"b", "B"}, {"c1", "EDITED BY THE USER"}},
                                                    {"cannot remove copied file: it was changed after the copy"},
                                                    1}),
                         [](const auto& info) { return info.param.name; });

// One file walks from f0 to f31 in 31 batches, so its final name shows exactly how many of them
// were undone.
TEST(RenameUndo, KeepsTheNewestThirtyAndUndoesNewestFirst) {
  FileTree t;
  t.write("f0", "F");
  rename::RenameManager manager;
  for (int i = 0; i < 31; ++i) {
    auto r = rename::execute_batch(manager, {RenameOutputMode::Inplace,
                                             {{t.at(fmt::format("f{}", i)), t.at(fmt::format("f{}", i + 1))}},
                                             ConflictPolicy::Abort});
    ASSERT_EQ(r.applied.size(), 1u);
    // The count grows to 30 at i = 29 and stays there at i = 30, when the oldest batch is dropped.
    EXPECT_EQ(r.undo_count, std::min(i + 1, 30));
  }
  // Thirty undos lead from f31 back to f1, with the remaining count falling from 29 to 0. Any
  // order but newest first would look for the file under a name it does not have at that moment.
  for (int left = 29; left >= 0; --left) {
    auto undo = manager.undo_last();
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->remaining_undo_count, static_cast<std::size_t>(left));
  }
  EXPECT_EQ(t.layout(), (Layout{{"f1", "F"}}));  // the first batch fell out of the history
  EXPECT_FALSE(manager.undo_last());
}

}  // namespace
}  // namespace velmora::test
