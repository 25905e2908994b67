#pragma once
// The crash journal of an in-place batch or its undo. Before any file leaves its name, each
// folder that will hold staged files gets a ".velmora-rename-{pid}-{n}.journal" naming, for each
// file, its staging name, the name it had and the name it is bound for; the data folder's
// "rename-journals" keeps a pointer to every journal, written before the journal itself. A
// journal and its pointer stay locked while their process runs, so one that can be locked
// belongs to a process that died mid-batch: the next rename
// command (or start-up) puts each staged file back under the name it had, or on under its new
// name once the batch had begun handing out new names, and removes the journal.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "rename/paths.h"

namespace velmora::rename {

// The folder of the pointers to live journals: "rename-journals" in the data folder.
std::optional<std::filesystem::path> default_journal_index();

struct StageMove {
  const std::string* from;
  const std::string* to;
};

class StagingJournals {
 public:
  explicit StagingJournals(std::optional<std::filesystem::path> index = default_journal_index());
  // Removes each journal none of whose files is still staged; one that still holds a staged
  // file is left for recovery.
  ~StagingJournals();
  StagingJournals(const StagingJournals&) = delete;
  StagingJournals& operator=(const StagingJournals&) = delete;

  // Moves each `from` onto a fresh staging name beside it, once the journal records it (bound
  // for `to`) on disk: the staging path or the error number of each, in order. A folder whose
  // journal cannot be written is still staged, as before journals existed.
  std::vector<Staged> stage(const std::vector<StageMove>& moves);
  // The point of no return: from here recovery moves a staged file on to its new name.
  void commit();

  struct Journal;

 private:
  Journal* journal_for(const std::string& from);
  std::optional<std::filesystem::path> index_;
  std::vector<std::unique_ptr<Journal>> journals_;
};

// One file of a journal as read back: plain names in the journal's folder; `to` is empty when
// the new name lies in another folder (recovery then always goes back).
struct JournalEntry {
  std::string staging;
  std::string from;
  std::string to;
};
struct JournalContent {
  std::vector<JournalEntry> entries;
  bool committed = false;
};

// The records of a journal; entries whose names are not plain names of the folder (or whose
// staging name is not one of ours) are dropped, and reading stops at a torn record.
JournalContent parse_journal(std::string_view bytes);

// Recovers every journal pointed to from the index whose process no longer runs: each staged
// file goes back to the name it had (on to its new one after the point of no return), then the
// journal and its pointer are removed. Journals of other users, links and entries that would
// leave their folder are never followed. Hidden pointers that a killed process left half written
// are removed. Serialised within the process.
void recover_staged_files(const std::filesystem::path& index);
void recover_staged_files();

// Where a batch stands, for tests that stop a process there.
// PointerOpened: a journal's pointer exists under its hidden name, empty; JournalWritten: a
// folder's journal holds its header and nothing more.
enum class StagePoint { PointerOpened, JournalWritten, Staged, Finalized };
using StageHook = void (*)(StagePoint);
void set_stage_hook(StageHook hook);
void at_stage_point(StagePoint point);

}  // namespace velmora::rename
