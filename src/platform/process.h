#pragma once
// Starting external programs: always with an argument vector (posix_spawn, searched on PATH),
// never through a shell, waiting for them to end.

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace velmora::platform {

struct ProgramResult {
  bool exited = false;  // ended by exit() rather than a signal
  int exit_code = -1;
  std::string out;      // standard output, when captured
  std::string err;      // standard error, when captured

  bool succeeded() const { return exited && exit_code == 0; }
};

struct ProgramOptions {
  bool capture_output = true;            // otherwise both go to /dev/null
  std::optional<std::string> stdin_text;  // written to the program's standard input, then closed
};

// Fails only when the program cannot be started (the system's error text, e.g. "No such file or
// directory"); a program that runs and fails is a result with its status and output.
Result<ProgramResult> run_program(const std::vector<std::string>& argv, const ProgramOptions& options = {});

}  // namespace velmora::platform
