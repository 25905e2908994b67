/*
 * Compares a release feed with the installed version, downloads and verifies the offered build,
 * and swaps it in for the executable. An Updater is used in the order check, download, install,
 * and the steps hand data on through two members under one mutex: check stores the release,
 * download turns it into verified bytes, and install writes those. The mutex is held for these
 * hand-overs, not during network or disk work. A successful check also drops bytes verified
 * earlier, so a new download must follow.
 */
#include "platform/updater.h"

#include "core/json_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/json_read.h"
#include "platform/http.h"
#include "platform/minisign.h"
#include "shell_settings.h"

namespace velmora::platform {

namespace {

// What the check answers the page: the installed version beside the offered release.
struct UpdateOffer {
  std::string current_version;
  Release release;
};

}  // namespace

}  // namespace velmora::platform

namespace velmora::json {
template <>
struct Record<platform::UpdateOffer> {
  using U = platform::UpdateOffer;
  // The computed fields flatten the release into the same object; its url and signature are not
  // sent to the page.
  static constexpr auto fields = std::tuple{
      field("currentVersion", &U::current_version),
      computed("version", +[](const U& u) { return u.release.version; }),
      computed("date", +[](const U& u) { return u.release.date; }),
      computed("body", +[](const U& u) { return u.release.notes; })};
};
}  // namespace velmora::json

namespace velmora::platform {

UpdaterSettings default_updater_settings(std::string current_version) {
  std::string server = VELMORA_UPDATES_SERVER;
  // A variable that is set but empty counts as unset.
  if (const char* url = std::getenv("VELMORA_UPDATES_URL"); url && *url) server = url;
  while (server.ends_with('/')) server.pop_back();
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read the path stays empty, and install_executable later refuses an empty
  // target.
  return UpdaterSettings{server + std::string(kReleaseFeedPath), VELMORA_UPDATER_PUBKEY, std::move(current_version),
                         "linux-x86_64", ec ? std::filesystem::path() : exe};
}

namespace {

struct Version {
  std::vector<std::uint64_t> core;
  std::vector<std::string> pre;
};

// Splits "v1.2.3-rc.1+b-7" into core 1, 2, 3 and pre "rc", "1". Build metadata is cut off first,
// so a hyphen inside it is not mistaken for the start of a pre-release.
Result<Version> parse_version(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  text = text.substr(0, text.find('+'));
  Version v;
  const auto dash = text.find('-');
  std::string_view core = text.substr(0, dash);
  if (dash != std::string_view::npos) {
    std::string_view pre = text.substr(dash + 1);
    while (true) {
      const auto dot = pre.find('.');
      v.pre.emplace_back(pre.substr(0, dot));
      if (dot == std::string_view::npos) break;
      pre.remove_prefix(dot + 1);
    }
  }
  while (true) {
    const auto dot = core.find('.');
    const std::string_view part = core.substr(0, dot);
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    // The whole part must be digits: an empty part, "1x" and a number beyond 64 bits are errors.
    if (part.empty() || ec != std::errc() || end != part.data() + part.size())
      return fail("invalid version {}", std::string(text));
    v.core.push_back(n);
    if (dot == std::string_view::npos) break;
    core.remove_prefix(dot + 1);
  }
  if (v.core.size() != 3) return fail("invalid version {}", std::string(text));
  return v;
}

bool numeric(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

int compare_pre(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Having no pre-release ranks above having one: 1.0.0 is newer than 1.0.0-rc.1.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    // Comparing lengths first orders digit strings by value without converting them, so "9" comes
    // before "10" and long numbers cannot overflow.
    if (numeric(a[i]) && numeric(b[i]))
      return a[i].size() != b[i].size() ? (a[i].size() < b[i].size() ? -1 : 1) : (a[i] < b[i] ? -1 : 1);
    // A numeric identifier ranks below a textual one, so alpha.1 is older than alpha.beta.
    if (numeric(a[i]) != numeric(b[i])) return numeric(a[i]) ? -1 : 1;
    return a[i] < b[i] ? -1 : 1;
  }
  // When the shared leading identifiers are equal, the shorter list is older: rc before rc.1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

Result<int> compare_versions(std::string_view a, std::string_view b) {
  const Version va = TRY(parse_version(a));
  const Version vb = TRY(parse_version(b));
  for (std::size_t i = 0; i < 3; ++i)
    if (va.core[i] != vb.core[i]) return va.core[i] < vb.core[i] ? -1 : 1;
  return compare_pre(va.pre, vb.pre);
}

Result<std::optional<Release>> read_release_feed(std::string_view text, const UpdaterSettings& settings) {
  auto feed = json::parse(text);
  if (!feed || !feed->is_object()) return fail("the release feed is not a JSON object");
  Release release;
  auto string_at = [&](const Json& object, const char* key) -> Result<std::string> {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return fail("the release feed has no {}", key);
    return it->get<std::string>();
  };
  release.version = TRY(string_at(*feed, "version"));
  if (auto d = feed->find("date"); d != feed->end() && d->is_string()) release.date = d->get<std::string>();
  if (auto n = feed->find("notes"); n != feed->end() && n->is_string()) release.notes = n->get<std::string>();
  const int newer = TRY(compare_versions(release.version, settings.current_version));
  // Decided before builds is looked at, so an up-to-date install accepts a feed with no build for
  // it.
  if (newer <= 0) return std::optional<Release>();
  auto builds = feed->find("builds");
  if (builds == feed->end() || !builds->is_object() || !builds->contains(settings.target))
    return fail("the release feed has no build for {}", settings.target);
  const Json& build = (*builds)[settings.target];
  if (!build.is_object()) return fail("the release feed has no build for {}", settings.target);
  release.url = TRY(string_at(build, "url"));
  release.signature = TRY(string_at(build, "signature"));
  return std::optional<Release>(std::move(release));
}

Status install_executable(const std::filesystem::path& target, std::string_view bytes) {
  const std::filesystem::path dir = target.parent_path();
  // The directory's permission counts here, since creating the temporary file and renaming it both
  // change the directory, not the old file.
  if (target.empty() || ::access(dir.c_str(), W_OK) != 0)
    return fail("cannot install the update: {} is not writable; install the new version with the rights that "
                "folder needs, or through your package manager",
                dir.string());
  struct stat st {};
  // A mode of 0750 is kept and 0644 becomes 0744; when stat finds no old file the mode is 0755.
  // mkstemp creates its file as 0600, so the mode has to be set later.
  const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) | S_IXUSR : 0755;
  // A sibling of the target is on the same filesystem, which rename needs to replace the target in
  // one step.
  std::string temp = (dir / ".velmora-update-XXXXXX").string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("cannot install the update: {}", std::strerror(errno));
  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail("cannot install the update: {}", std::strerror(err));
  };
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return abandon(errno);
    done += static_cast<std::size_t>(n);
  }
  // The data is flushed to disk before the rename, so a crash does not leave the target's name on
  // a half-written file.
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return abandon(errno);
  ::close(fd);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail("cannot install the update: {}", std::strerror(err));
  }
  return {};
}

Result<OJson> Updater::check(std::chrono::milliseconds timeout) {
  HttpOptions options;
  options.timeout = timeout;
  options.max_bytes = 1 << 20;
  auto feed = http_get(settings_.feed_url, options);
  if (!feed) return fail(std::move(feed).error());
  auto release = TRY(read_release_feed(*feed, settings_));
  std::lock_guard lock(mutex_);
  // Bytes verified for an earlier offer must not be installed under this one. A failed fetch or an
  // unreadable feed returns above and leaves both members as they were.
  verified_.reset();
  release_ = release;
  if (!release) return nullptr;
  return json::write(UpdateOffer{settings_.current_version, *release});
}

Status Updater::download(const DownloadProgress& progress) {
  std::optional<Release> release;
  {
    std::lock_guard lock(mutex_);
    release = release_;
  }
  if (!release) return fail("no update to download: check for updates first");
  // An unusable key fails here, before a long transfer.
  const auto key = TRY(read_minisign_public_key(settings_.public_key));
  HttpOptions options;
  options.timeout = std::chrono::minutes(30);
  options.on_start = progress.started;
  options.on_chunk = progress.chunk;
  auto bytes = TRY(http_get(release->url, options));
  // An update is only ever kept once its signature verifies.
  TRY(verify_minisign(bytes, release->signature, key));
  // Reached only after the signature has verified; a failed transfer or verification returns
  // without this call.
  if (progress.finished) progress.finished();
  std::lock_guard lock(mutex_);
  verified_ = std::move(bytes);
  return {};
}

Status Updater::install() {
  std::optional<std::string> bytes;
  {
    std::lock_guard lock(mutex_);
    // A copy, so the lock is free during the disk work and a failed install can be tried again
    // without another download.
    bytes = verified_;
  }
  if (!bytes) return fail("no verified update to install: download it first");
  return install_executable(settings_.install_path, *bytes);
}

}  // namespace velmora::platform
