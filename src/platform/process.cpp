/*
 * Runs one external program to its end. run_program sets up the pipes and the child's descriptors,
 * spawns it, closes the pipe ends that belong to the child, lets pump move the data, and then
 * reaps the child. That order matters: pump finishes when the pipes close, and the outputs reach
 * end of file only once no write end stays open in this process. SigpipeGuard is in force from
 * before the first write until the function returns.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace velmora::platform {

namespace {

// Owns both ends of a pipe; -1 marks an end that is closed or was never opened, so closing twice
// is harmless and the destructor covers early returns. Pass it by reference, since a copy would
// close the same descriptors again.
struct Pipe {
  int read = -1, write = -1;
  bool open() {
    int fds[2];
    // Close-on-exec keeps these descriptors out of the child; the dup2 copies made for it lack the
    // flag. An inherited write end would keep the child's own input from ever ending.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  void close_read() { if (read >= 0) ::close(std::exchange(read, -1)); }
  void close_write() { if (write >= 0) ::close(std::exchange(write, -1)); }
  ~Pipe() { close_read(); close_write(); }
};

// Blocks SIGPIPE on this thread while we write to a program that may have stopped reading, and
// swallows the signal it raised, so a program that exits early fails its run, not our process.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeGuard() {
    const timespec zero{0, 0};
    // Pending signals are drained before the old mask returns; unblocking first would deliver them
    // and, by default, kill the process.
    while (sigtimedwait(&pipe_, nullptr, &zero) > 0) {}
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_, old_;
};

// Reads both outputs and feeds the input without ever blocking on one while the other fills.
void pump(Pipe& in, const std::string& input, Pipe& out, Pipe& err, ProgramResult& result) {
  std::size_t written = 0;
  // With nothing to send, the child must see end of input at once.
  if (in.write >= 0 && input.empty()) in.close_write();
  char buffer[16384];
  while (out.read >= 0 || err.read >= 0 || in.write >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out.read >= 0) fds[n++] = {out.read, POLLIN, 0};
    if (err.read >= 0) fds[n++] = {err.read, POLLIN, 0};
    if (in.write >= 0) fds[n++] = {in.write, POLLOUT, 0};
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // A hang-up can set revents without POLLIN; the read below then returns 0 and closes the
      // stream.
      if (!fds[i].revents) continue;
      if (fds[i].fd == in.write) {
        const ssize_t w = ::write(in.write, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        if (w < 0 && errno != EINTR && errno != EAGAIN) in.close_write();
        if (written == input.size()) in.close_write();
        continue;
      }
      const ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
      if (r > 0) {
        (fds[i].fd == out.read ? result.out : result.err).append(buffer, static_cast<std::size_t>(r));
      } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
        if (fds[i].fd == out.read) out.close_read();
        else err.close_read();
      }
    }
  }
}

}  // namespace

Result<ProgramResult> run_program(const std::vector<std::string>& argv, const ProgramOptions& options) {
  if (argv.empty()) return fail("no program given");
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  Pipe in, out, err;
  const bool feed = options.stdin_text.has_value();
  if ((feed && !in.open()) || (options.capture_output && (!out.open() || !err.open())))
    return fail(std::strerror(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (feed) posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (options.capture_output) {
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number instead of setting errno.
  if (spawned != 0) return fail(std::strerror(spawned));

  in.close_read();
  // Our end of the input pipe must not block: poll says only that some bytes fit.
  if (in.write >= 0) ::fcntl(in.write, F_SETFL, ::fcntl(in.write, F_GETFL) | O_NONBLOCK);
  out.close_write();
  err.close_write();
  ProgramResult result;
  SigpipeGuard no_sigpipe;
  pump(in, feed ? *options.stdin_text : std::string(), out, err, result);

  int status = 0;
  // Waiting comes after pumping, because a child blocked on a full output pipe would never exit.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  result.exited = WIFEXITED(status);
  result.exit_code = result.exited ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace velmora::platform
