#pragma once
// Stand-ins for desktop programs (xdg-open): a script on a PATH of its own that records each
// argument on a line and exits with the status the test sets.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace velmora::test {

class FakeProgram {
 public:
  FakeProgram(const std::filesystem::path& dir, const std::string& name, int status = 0)
      : log_(dir / (name + ".log")), old_path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    std::filesystem::create_directories(dir / "bin");
    const auto script = dir / "bin" / name;
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log_.string()
                          << "'; done\nexit " << status << "\n";
    ::chmod(script.c_str(), 0755);
    ::setenv("PATH", ((dir / "bin").string() + ":" + old_path_).c_str(), 1);
  }
  ~FakeProgram() { ::setenv("PATH", old_path_.c_str(), 1); }

  // The arguments of every run so far, one per line.
  std::vector<std::string> arguments() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::filesystem::path log_;
  std::string old_path_;
};

}  // namespace velmora::test
