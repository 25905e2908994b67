#pragma once
// Runs a write in a child process that the kernel kills part-way into its first file: the file
// size limit is one byte, and going past it raises SIGXFSZ, whose default action ends the
// process at once, as a kill -9 would.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace velmora::test {

// The signal that ended the child, or -(exit status) when it was not killed.
inline int run_killed_mid_write(const std::function<void()>& write) {
  const pid_t child = ::fork();
  if (child < 0) return 0;
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    const rlimit one_byte{1, 1};
    ::setrlimit(RLIMIT_FSIZE, &one_byte);
    write();
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return 0;
  return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

}  // namespace velmora::test
