#pragma once
// Shared state of the GIF tool: the one current GIF job (starting a job cancels the one before,
// whatever its kind) and the preview files, so that they can be cleared.

#include <filesystem>
#include <mutex>
#include <string_view>

#include "core/preview_store.h"
#include "core/run_slot.h"

namespace velmora::gif {

struct GifJob {
  RunGuard guard;
  CancelFlag flag;
};

// "{prefix}-{digits}-{digits}.gif", the form of temp_gif_path.
bool is_tool_file_name(std::string_view name);

class GifManager {
 public:
  GifManager() = default;
  GifManager(const GifManager&) = delete;
  GifManager& operator=(const GifManager&) = delete;
  ~GifManager();

  // Registers a new job with a fresh flag and cancels the job it replaces.
  GifJob begin_job();
  // Flags the current job (it stays registered until it ends); false when none runs.
  bool cancel();
  // Cancels the current job and deletes the preview files this tool made.
  void clear_previews();

  PreviewStore& previews() { return previews_; }

 private:
  RunSlot job_;
  PreviewStore previews_{is_tool_file_name};
};

// Deletes the regular files in `dir` named as this tool names its temporary GIFs
// ("{prefix}-{pid}-{n}.gif"); symbolic links, folders and other names are left alone, and a
// `dir` that is itself a symbolic link is not entered.
void remove_tool_files(const std::filesystem::path& dir);

}  // namespace velmora::gif
