/*
 * Creates the GIF tool's private directories through shared helpers, and gives each failure the
 * same leading text.
 */
#include "gif/work_dirs.h"

#include "core/preview_store.h"

namespace velmora::gif {

namespace {

template <class T>
Result<T> or_cannot_create(Result<T> made) {
  if (!made) return fail("cannot create GIF work directory: {}", made.error());
  return made;
}

}  // namespace

Result<std::filesystem::path> private_temp_dir(std::string_view name) {
  // The qualified name reaches the outer namespace's helper; unqualified, the call would find this
  // function and recurse.
  return or_cannot_create(velmora::private_temp_dir(name));
}

Result<std::filesystem::path> gif_preview_dir(const AppDirs& dirs) {
  return or_cannot_create(private_cache_dir(dirs, "gif-preview"));
}

Result<std::filesystem::path> gif_work_dir(const AppDirs& dirs) {
  return or_cannot_create(private_cache_dir(dirs, "gif-tmp"));
}

}  // namespace velmora::gif
