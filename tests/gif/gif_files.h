#pragma once
// A scratch folder with small animated GIFs written into it, and a stand-in gifsicle for the
// paths a real one cannot show (a hang, a measured output size).

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gif/gif_bytes.h"

namespace velmora::test {

class GifScratch {
 public:
  explicit GifScratch(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~GifScratch() {
    ::unsetenv("VELMORA_GIFSICLE_BIN");
    std::filesystem::remove_all(dir);
  }

  // A width×height screen with one 1×1 frame per delay, black and white in turn (so that no
  // optimiser folds two frames into one), a black-and-white global table.
  static std::vector<std::uint8_t> animation(std::uint16_t width, std::uint16_t height,
                                             const std::vector<std::uint16_t>& delays) {
    GifBytes gif(width, height, 0);
    std::fill(gif.bytes.begin() + 16, gif.bytes.begin() + 19, 0xFF);
    gif.loop(0);
    for (std::size_t i = 0; i < delays.size(); ++i) gif.gce(delays[i]).image(-1, static_cast<int>(i % 2));
    return gif.trailer().bytes;
  }

  std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // A shell script standing in for gifsicle, named through VELMORA_GIFSICLE_BIN.
  void fake_gifsicle(const std::string& body) const {
    const auto script = dir / "fake-gifsicle";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    ::chmod(script.c_str(), 0755);
    ::setenv("VELMORA_GIFSICLE_BIN", script.c_str(), 1);
  }

  // Files left in a folder (none expected after a job).
  static std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    return names;
  }

  std::filesystem::path dir;
};

}  // namespace velmora::test
