/*
 * Answers the "path." commands: run_path_command picks a branch by name, reads that branch's
 * argument from the JSON object and leaves a value or an error in out. Most branches go through
 * on_path, which reads "path" and passes it to a small function on text. Normalising and joining
 * are purely lexical, so ".." is resolved without looking at the disk or following symbolic links.
 * Only known_folder depends on the environment and the application's directories.
 */
#include "app/shell_paths.h"

#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "core/json_read.h"
#include "core/paths.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// An absent key and a value that does not read as a string give different errors, both naming the
// key.
Result<std::string> text_arg(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end()) return fail("missing argument {}", key);
  auto value = json::read<std::string>(*it);
  if (!value) return fail("invalid argument {}: {}", key, value.error());
  return *value;
}

// Keeps at least one character: "a/b//" becomes "a/b", "//" becomes "/", and an empty string stays
// empty.
std::string without_trailing_slashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

Result<OJson> known_folder(const App& app, std::string_view name) {
  auto home = []() -> Result<fs::path> {
    const char* h = std::getenv("HOME");
    // An empty or relative HOME counts as unset, so every folder built on it is absolute.
    if (!h || h[0] != '/') return fail("HOME is not set");
    return fs::path(h);
  };
  if (name == "home") return OJson(TRY(home()).string());
  if (name == "appConfig") return OJson(TRY(app.dirs().config_dir()).string());
  if (name == "appData") return OJson(TRY(app.dirs().data_dir()).string());
  if (name == "appCache") return OJson(TRY(app.dirs().cache_dir()).string());
  if (name == "temp") return OJson(fs::temp_directory_path().string());
  if (name == "desktop" || name == "download" || name == "picture" || name == "document") {
    // The XDG user folders default to these names under the home folder.
    const char* variable = name == "desktop"    ? "XDG_DESKTOP_DIR"
                           : name == "download" ? "XDG_DOWNLOAD_DIR"
                           : name == "picture"  ? "XDG_PICTURES_DIR"
                                                : "XDG_DOCUMENTS_DIR";
    // An override counts only when absolute, and HOME is then not consulted. Otherwise, with
    // HOME=/home/u, "download" gives /home/u/Downloads.
    if (const char* set = std::getenv(variable); set && set[0] == '/') return OJson(set);
    const char* folder = name == "desktop" ? "Desktop" : name == "download" ? "Downloads" : name == "picture" ? "Pictures" : "Documents";
    return OJson((TRY(home()) / folder).string());
  }
  return fail("unknown folder {}", name);
}

}  // namespace

bool run_path_command(const App& app, std::string_view command, const Json& args, Result<OJson>& out) {
  // Answers fn(path) for the "path" argument, or its reading error.
  auto on_path = [&](auto fn) {
    auto path = text_arg(args, "path");
    out = path ? Result<OJson>(fn(std::move(*path))) : Result<OJson>(fail(path.error()));
  };
  if (command == "path.basename") {
    on_path([](std::string p) {
      const std::string t = without_trailing_slashes(std::move(p));
      // The slashes go first because the filename of "a/b/" would be empty, where "b" is wanted.
      return OJson(t == "/" ? std::string() : fs::path(t).filename().string());
    });
  } else if (command == "path.dirname") {
    on_path([](std::string p) {
      const fs::path t(without_trailing_slashes(std::move(p)));
      // A bare name such as "a" has no parent and gives ".", while "/a" and "/" both give "/".
      return OJson(t.has_parent_path() ? t.parent_path().string() : std::string("."));
    });
  } else if (command == "path.extname") {
    on_path([](std::string p) {
      const auto name = file_name_of(without_trailing_slashes(std::move(p)));
      return OJson(name ? std::string(extension_of(*name).value_or("")) : std::string());
    });
  } else if (command == "path.is_absolute") {
    on_path([](std::string p) { return OJson(fs::path(p).is_absolute()); });
  } else if (command == "path.normalize") {
    on_path([](std::string p) {
      // Normalising can leave a slash at the end: "a/b/.." becomes "a/", which is then cut to "a".
      return OJson(p.empty() ? std::string(".") : without_trailing_slashes(fs::path(p).lexically_normal().string()));
    });
  } else if (command == "path.join") {
    auto parts = args.contains("paths") ? json::read<std::vector<std::string>>(args["paths"])
                                        : Result<std::vector<std::string>>(fail("missing argument paths"));
    auto join = [](const std::vector<std::string>& list) {
      // Every part is appended, an absolute one included, as path joining does on POSIX.
      std::string joined;
      for (const auto& p : list) {
        // Skipping empty parts keeps a leading one from turning the result absolute: "", "a" gives
        // "a", not "/a".
        if (p.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += p;
      }
      if (joined.empty()) return OJson(".");
      // Doubled slashes collapse here: "a" and "/b" are joined as "a//b" and come out as "a/b".
      return OJson(without_trailing_slashes(fs::path(joined).lexically_normal().string()));
    };
    out = parts ? Result<OJson>(join(*parts)) : Result<OJson>(fail(parts.error()));
  } else if (command == "path.resolve_directory") {
    auto name = text_arg(args, "directory");
    out = name ? known_folder(app, *name) : Result<OJson>(fail(name.error()));
  } else {
    // Out is left untouched for a name not handled here.
    return false;
  }
  return true;
}

}  // namespace velmora
