// The imaging core's side of bench/thumbnail_bench.py: thumbnails and probing over a list of
// files (one path a line), in one process, the way get_thumbnail and probe_images run them.
//
// usage: thumbnail_bench thumbs CACHE_DIR EDGE WORKERS LIST   (the workers share the list)
//        thumbnail_bench phases EDGE FILE                     (read, reduced decode, encode)
//        thumbnail_bench probe LIST
// Each prints one JSON line.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/source_file.h"
#include "imaging/alpha.h"
#include "imaging/decode.h"
#include "imaging/encode.h"
#include "imaging/probe.h"
#include "imaging/thumbnail.h"

using namespace velmora::imaging;
namespace fs = std::filesystem;

namespace {

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

std::vector<std::string> read_list(const char* path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  // Blank lines are dropped, so the reported file count is the number of non-empty lines.
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// Runs the list through a pool of threads that share one index, and reports the wall time of the
// whole batch rather than per-file times. The lambdas capture locals by reference, which holds
// because the threads are joined before the function returns.
int thumbs(const fs::path& cache, std::uint32_t edge, unsigned workers, const std::vector<std::string>& files) {
  std::atomic<std::size_t> next{0}, errors{0}, bytes{0};
  std::mutex first_error_mutex;
  std::string first_error;
  const auto t = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      // The atomic increment hands each index to exactly one worker, so a slow file delays only
      // the thread that took it. Each worker stops at its first index past the end: ten files and
      // four workers leave next at 14.
      for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
        auto made = imageio::generate_thumbnail(files[i], cache, edge);
        struct stat st {};
        // A thumbnail counts as made only if the returned path can also be found on disk; its size
        // there feeds bytesOut.
        if (made && ::stat(made->c_str(), &st) == 0) {
          bytes += static_cast<std::size_t>(st.st_size);
          continue;
        }
        ++errors;
        // The counters are atomic, but the string is not, so it needs the lock. The text kept is
        // from the first worker to get here, which need not be the earliest failing file in the
        // list.
        std::lock_guard lock(first_error_mutex);
        if (first_error.empty()) first_error = made ? "no file" : made.error();
      }
    });
  // Joining first makes the counters final and lets first_error be read without the lock. The time
  // is taken after this, so it includes starting and joining the threads.
  for (auto& thread : threads) thread.join();
  std::printf("{\"files\":%zu,\"workers\":%u,\"ms\":%.1f,\"errors\":%zu,\"bytesOut\":%zu,\"firstError\":\"%s\"}\n",
              files.size(), workers, ms_since(t), errors.load(), bytes.load(), first_error.c_str());
  return errors ? 1 : 0;
}

// Times the three steps of one thumbnail separately, each fed by the result of the one before. A
// failed read or decode prints a JSON line with the error instead of timings and returns 1.
int phases(std::uint32_t edge, const std::string& file) {
  auto t = std::chrono::steady_clock::now();
  auto read = velmora::read_source(velmora::name_path(file));
  if (!read) {
    std::printf("{\"file\":\"%s\",\"error\":\"cannot read\"}\n", file.c_str());
    return 1;
  }
  const Bytes bytes = std::move(*read);
  const double read_ms = ms_since(t);
  t = std::chrono::steady_clock::now();
  auto reduced = decode_image_reduced(bytes, edge);
  const double decode_ms = ms_since(t);
  if (!reduced) {
    std::printf("{\"file\":\"%s\",\"error\":\"%s\"}\n", file.c_str(), reduced.error().c_str());
    return 1;
  }
  // The encode time includes flattening onto white, which comes first because JPEG has no alpha
  // channel. If the encoder gives no result, bytesOut is printed as 0.
  t = std::chrono::steady_clock::now();
  const auto jpeg = encode_jpeg_bytes(flatten_alpha_onto_white(reduced->rgba), kThumbnailJpegQuality, {}, {}, JpegEffort::Fast);
  const double encode_ms = ms_since(t);
  std::printf("{\"file\":\"%s\",\"width\":%u,\"height\":%u,\"readMs\":%.2f,\"decodeMs\":%.2f,\"encodeMs\":%.2f,\"bytesOut\":%zu}\n",
              file.c_str(), reduced->rgba.width, reduced->rgba.height, read_ms, decode_ms, encode_ms,
              jpeg ? jpeg->size() : 0);
  return 0;
}

// The list goes to the prober in one call, so the time is for the batch. Failures come back per
// entry, and each set error adds 1 to the count.
int probe(const std::vector<std::string>& files) {
  const auto t = std::chrono::steady_clock::now();
  const auto probes = probe_image_files(files);
  const double ms = ms_since(t);
  std::size_t errors = 0;
  for (const auto& p : probes) errors += p.error.has_value();
  std::printf("{\"files\":%zu,\"ms\":%.2f,\"errors\":%zu}\n", files.size(), ms, errors);
  return errors ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  // The argument count must match the mode exactly; anything else falls through to the usage text
  // and status 2, which keeps misuse apart from status 1 for files that failed.
  if (mode == "thumbs" && argc == 6)
    return thumbs(argv[2], std::stoul(argv[3]), std::stoul(argv[4]), read_list(argv[5]));
  if (mode == "phases" && argc == 4) return phases(std::stoul(argv[2]), argv[3]);
  if (mode == "probe" && argc == 3) return probe(read_list(argv[2]));
  std::fprintf(stderr,
               "usage: thumbnail_bench thumbs CACHE_DIR EDGE WORKERS LIST | phases EDGE FILE | probe LIST\n");
  return 2;
}
