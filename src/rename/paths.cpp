#include "rename/paths.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unicode/ucasemap.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "core/file_time.h"
#include "core/paths.h"
#include "core/text.h"

namespace velmora::rename {
namespace {

std::atomic<std::uint64_t> staging_counter{1};

// The file name as the target checks see it: the last component once trailing separators and
// "." components are dropped; none for an empty path, a root or "..".
std::optional<std::string_view> target_file_name(std::string_view path) {
  while (!path.empty()) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last == ".") {
      path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
      continue;
    }
    if (last.empty() || last == "..") return std::nullopt;
    return last;
  }
  return std::nullopt;
}

#define VELMORA_ICU_TEXT(x) VELMORA_ICU_TEXT_(x)
#define VELMORA_ICU_TEXT_(x) #x

// ICU is opened on first use instead of being linked: only the comparison keys of file names
// need it, and mapping it would cost every process start. Its functions carry the version in
// their names (the header renames them), so they are looked up by the renamed names.
struct CaseMapping {
  decltype(&::ucasemap_utf8ToLower) to_lower = nullptr;
  const UCaseMap* map = nullptr;
};

const CaseMapping& case_mapping() {
  static const CaseMapping mapping = [] {
    CaseMapping out;
    void* icu = ::dlopen("libicuuc.so." VELMORA_ICU_TEXT(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_LOCAL);
    if (!icu) return out;
    const auto open = reinterpret_cast<decltype(&::ucasemap_open)>(::dlsym(icu, VELMORA_ICU_TEXT(ucasemap_open)));
    out.to_lower =
        reinterpret_cast<decltype(&::ucasemap_utf8ToLower)>(::dlsym(icu, VELMORA_ICU_TEXT(ucasemap_utf8ToLower)));
    if (!open || !out.to_lower) return out;
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: the language-neutral full mapping, the same on every machine.
    UCaseMap* m = open("", 0, &status);
    out.map = U_FAILURE(status) ? nullptr : m;
    return out;
  }();
  return mapping;
}

std::string full_lower(const std::string& s) {
  const CaseMapping& icu = case_mapping();
  if (!icu.map || s.size() > static_cast<std::size_t>(INT32_MAX / 4)) return text::unicode_lower(s);
  std::string out(s.size() + 16, '\0');
  for (int round = 0; round < 2; ++round) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = icu.to_lower(icu.map, out.data(), static_cast<int32_t>(out.size()), s.data(),
                                   static_cast<int32_t>(s.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(n));
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  return text::unicode_lower(s);
}

}  // namespace

std::string normal_path(std::string_view path) {
  const std::string text(path);
  std::string out;
  for (const auto part : path_components(text)) {
    if (part == ".") continue;  // a leading "." is the current folder, as no prefix is
    if (part == "/") {
      out.clear();
      out.push_back('/');
      continue;
    }
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(part);
  }
  return out;
}

std::string path_key(std::string_view path) { return full_lower(text::to_valid_utf8(normal_path(path))); }

std::string folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string join_path(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  if (out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::string staging_temp_path(const std::string& path) {
  std::string folder = folder_of(path);
  if (folder.empty()) folder.push_back('.');
  for (;;) {
    const auto n = staging_counter.fetch_add(1, std::memory_order_relaxed);
    auto candidate = join_path(folder, fmt::format(".velmora-rename-{}-{}.tmp", ::getpid(), n));
    if (!path_exists(candidate)) return candidate;
  }
}

std::optional<std::string> validate_target_name(std::string_view target) {
  const auto name = target_file_name(target);
  if (!name) return "invalid target filename";
  // A NUL in the folder part would move the file somewhere else than named, as one in the name would.
  if (has_nul(target)) return "target filename contains forbidden characters";
  if (name->size() >= 256) return "target filename exceeds 255 bytes";
  return std::nullopt;
}

std::string auto_suffix_target(const std::string& target, const KeySet& taken) {
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const auto parts = split_file_name(name);
  const std::string stem(parts.stem);
  const std::string ext = parts.extension ? fmt::format(".{}", *parts.extension) : std::string();
  for (int n = 1; n <= 99999; ++n) {
    auto candidate = folder + stem + "_" + std::to_string(n) + ext;
    if (!taken.contains(path_key(candidate)) && !path_exists(candidate)) return candidate;
  }
  return target;
}

std::string os_error_text(int error) { return fmt::format("{} (os error {})", std::strerror(error), error); }

bool path_exists(const std::string& path) {
  if (has_nul(path)) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_regular_file(const std::string& path) {
  if (has_nul(path)) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int move_noreplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return error;
  // A file system without the no-replace flag: a hard link refuses a taken name atomically.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) == 0) return 0;
    const int unlink_error = errno;
    ::unlink(to.c_str());
    return unlink_error;
  }
  const int link_error = errno;
  if (link_error == EEXIST || link_error == EXDEV || link_error == ENOENT || link_error == EACCES) return link_error;
  // No hard links either (FAT and the like): the best left is to look before renaming.
  if (path_exists(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, modified_ns(st)};
}

}  // namespace velmora::rename
