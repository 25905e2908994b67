#include "gif/gifsicle.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "core/text.h"

extern char** environ;

namespace velmora::gif {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(15);
constexpr const char* kSystemGifsicle = "/usr/bin/gifsicle";

bool is_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Drains the child's error output on its own thread, so a chatty child never blocks on a full pipe.
class ErrorReader {
 public:
  explicit ErrorReader(int fd) : fd_(fd) {
    thread_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        const ssize_t r = ::read(fd_, buffer, sizeof buffer);
        if (r > 0) text_.append(buffer, static_cast<std::size_t>(r));
        else if (r < 0 && errno == EINTR) continue;
        else break;
      }
      ::close(fd_);
    });
  }
  std::string join() {
    thread_.join();
    return text::is_valid_utf8(text_) ? std::move(text_) : std::string();
  }
  // Left to finish on its own when the child could not be watched.
  void detach() { thread_.detach(); }

 private:
  int fd_;
  std::string text_;
  std::thread thread_;
};

// The child leads its own process group, so a wrapper script's children go with it and cannot
// keep the error pipe open after the kill.
void kill_and_reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// A descriptor that becomes readable when the child ends, so the wait between two status
// queries ends early then; -1 where the kernel has none (the wait is then the full interval).
class ExitWatch {
 public:
  explicit ExitWatch(pid_t pid) : fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
  ExitWatch(const ExitWatch&) = delete;
  ~ExitWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  void wait(std::chrono::milliseconds interval) const {
    if (fd_ < 0) {
      std::this_thread::sleep_for(interval);
      return;
    }
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(interval.count()));
  }

 private:
  int fd_;
};

// The child gets SIGKILL when the thread that started it ends, so a kill -9 of this process
// never leaves gifsicle running on and writing. posix_spawn cannot ask for that, so the child is
// made with vfork and sets it, between fork and exec, with its own process group and streams.
// Only system calls run in the child; the exec's error comes back through `exec_error`.
Result<pid_t> spawn(const std::filesystem::path& program, const std::vector<std::string>& args, int err_write) {
  std::vector<char*> argv;
  std::string name = program.string();
  argv.push_back(name.data());
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int null_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int null_out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_in < 0 || null_out < 0) {
    const int error = errno;
    if (null_in >= 0) ::close(null_in);
    return fail("failed to launch gifsicle: {}", std::strerror(error));
  }
  const pid_t parent = ::getpid();
  volatile int exec_error = 0;
  const pid_t pid = ::vfork();
  if (pid == 0) {
    ::setpgid(0, 0);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    if (::dup2(null_in, STDIN_FILENO) < 0 || ::dup2(null_out, STDOUT_FILENO) < 0 ||
        ::dup2(err_write, STDERR_FILENO) < 0) {
      exec_error = errno;
      ::_exit(127);
    }
    ::execve(name.c_str(), argv.data(), environ);
    exec_error = errno;
    ::_exit(127);
  }
  const int fork_error = errno;
  ::close(null_in);
  ::close(null_out);
  if (pid < 0) return fail("failed to launch gifsicle: {}", std::strerror(fork_error));
  if (exec_error != 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return fail("failed to launch gifsicle: {}", std::strerror(exec_error));
  }
  return pid;
}

}  // namespace

std::optional<std::filesystem::path> find_gifsicle() {
  if (const char* env = std::getenv("VELMORA_GIFSICLE_BIN"); env && text::is_valid_utf8(env)) {
    const std::string_view trimmed = text::trim_unicode(env);
    if (!trimmed.empty() && is_file(std::filesystem::path(trimmed))) return std::filesystem::path(trimmed);
  }
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && self.has_parent_path() && is_file(self.parent_path() / "gifsicle")) return self.parent_path() / "gifsicle";
  if (is_file(kSystemGifsicle)) return std::filesystem::path(kSystemGifsicle);
  return std::nullopt;
}

std::string gifsicle_error_text(const std::string& err) {
  std::string joined;
  int kept = 0;
  std::size_t start = 0;
  while (start < err.size() && kept < 4) {
    std::size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string_view line = text::trim_unicode(std::string_view(err).substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    if (kept++ > 0) joined += " | ";
    joined += line;
  }
  return joined.empty() ? std::string("gifsicle exited with an error") : joined;
}

Cancellable<void> run_gifsicle_command(const std::vector<std::string>& args, const CancelFlag& cancel,
                                       std::chrono::seconds timeout) {
  if (is_cancelled(cancel)) return stopped();
  const auto program = find_gifsicle();
  if (!program) return fail("gifsicle binary not found");

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail("failed to launch gifsicle: {}", std::strerror(errno));
  auto pid = spawn(*program, args, fds[1]);
  ::close(fds[1]);
  if (!pid) {
    ::close(fds[0]);
    return std::unexpected(pid.error());
  }
  std::optional<ErrorReader> reader;
  try {
    reader.emplace(fds[0]);
  } catch (const std::system_error& e) {
    ::close(fds[0]);
    kill_and_reap(*pid);
    return fail("failed to read gifsicle error output: {}", e.what());
  }

  const auto started = std::chrono::steady_clock::now();
  const ExitWatch exit_watch(*pid);
  for (;;) {
    if (is_cancelled(cancel)) {
      kill_and_reap(*pid);
      reader->join();
      return stopped();
    }
    if (std::chrono::steady_clock::now() - started > timeout) {
      kill_and_reap(*pid);
      reader->join();
      return fail("gifsicle timed out after {}s", timeout.count());
    }
    int status = 0;
    const pid_t waited = ::waitpid(*pid, &status, WNOHANG);
    if (waited < 0 && errno == EINTR) continue;
    if (waited < 0) {
      const int error = errno;
      kill_and_reap(*pid);
      reader->detach();
      return fail("failed waiting on gifsicle: {}", std::strerror(error));
    }
    if (waited == *pid) {
      std::string err = reader->join();
      if (status == 0) return {};
      return fail(gifsicle_error_text(err));
    }
    exit_watch.wait(kPollInterval);
  }
}

}  // namespace velmora::gif
