#pragma once
// A folder of small files with distinct contents, and what is on disk afterwards: the check that
// a batch lost nothing and duplicated nothing.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_app.h"

namespace velmora::test {

class FileTree {
 public:
  // Batches keep pointers to their crash journals in the data folder: a private one per tree.
  FileTree() { ::setenv("XDG_DATA_HOME", (data_.path() / "data").c_str(), 1); }
  std::string at(const std::string& rel) const { return (dir_.path() / rel).string(); }
  void write(const std::string& rel, const std::string& content) const {
    const auto p = dir_.path() / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  // Every file below the folder, by relative path.
  std::map<std::string, std::string> layout() const {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path())) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      out[std::filesystem::relative(e.path(), dir_.path()).string()] = s.str();
    }
    return out;
  }
  // The contents on disk as a sorted list, duplicates kept.
  std::vector<std::string> contents() const {
    std::vector<std::string> out;
    for (auto& [_, c] : layout()) out.push_back(c);
    std::sort(out.begin(), out.end());
    return out;
  }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir data_;
  TempDir dir_;
};

}  // namespace velmora::test
