// Where a face detection's time goes, on this machine only: the network runs the pyramid plans
// per scale for common photo sizes, and the time of one full-range run by intra-op threads and
// graph optimisation, alone and with runs side by side on one session (as a detection runs its
// windows). Prints the load average beside the figures.
//
// usage: face_runs_bench [runs=200]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "embedded/face_full256.h"
#include "models/ort_env.h"
#include "models/session.h"
#include "mosaic/detect.h"

using namespace velmora;

namespace {

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// Milliseconds per run when `parallel` threads each make `runs / parallel` runs on one session.
double per_run_ms(models::InferenceSession& session, int runs, int parallel) {
  std::vector<float> input(256 * 256 * 3);
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = float(int(i * 2654435761u % 255)) / 127.5f - 1;
  const auto shape = mosaic::input_shape(256, mosaic::input_layout(mosaic::FaceModel::Full256));
  std::atomic<bool> failed = false;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < parallel; ++t)
    threads.emplace_back([&] {
      auto tensor = models::float_tensor(input, shape);
      if (!tensor) return failed.store(true);
      const models::NamedInput inputs[] = {{"input:0", &*tensor}};
      for (int r = 0; r < runs / parallel; ++r)
        if (!session.run(inputs)) return failed.store(true);
    });
  for (auto& t : threads) t.join();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (failed) std::fprintf(stderr, "a run failed\n");
  return ms / (runs / parallel * parallel);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::printf("load average %s, %u processors\n\nnetwork runs per scale (window side in pixels: runs)\n",
              load_average().c_str(), std::thread::hardware_concurrency());
  for (const auto& [w, h] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {2400, 1600}, {3000, 2000}, {2000, 1500}, {4032, 3024}, {6000, 4000}})
    for (const bool high : {false, true}) {
      const auto plan = mosaic::plan_pyramid(w, h, high);
      std::printf("%ux%u%s: %zu runs:", w, h, high ? " high recall" : "", plan.size());
      // Each scale starts at the top-left corner; its edge windows are narrower.
      std::map<int, int, std::greater<>> levels;
      int side = 0;
      for (const auto& win : plan) {
        if (win.model != mosaic::FaceModel::Full256) continue;
        if (win.box.left == 0 && win.box.top == 0) side = int(std::max(win.box.width, win.box.height) + 0.5);
        ++levels[side];
      }
      for (const auto& [s, n] : levels) std::printf(" %d: %d", s, n);
      std::printf("\n");
    }

  Ort::Env* env = *models::shared_ort_environment();
  const auto model = embedded::face_full256();
  const std::span<const std::byte> bytes{reinterpret_cast<const std::byte*>(model.data()), model.size()};
  const int processors = int(std::max(1u, std::thread::hardware_concurrency()));
  std::printf("\nfull-range run (256 x 256), ms per run, %d runs each, load average %s\n", runs,
              load_average().c_str());
  for (const auto level : {ORT_ENABLE_LAYOUT, ORT_ENABLE_ALL})
    for (const int intra : {1, models::intra_op_thread_count()}) {
      models::SessionOptions options;
      options.cpu_provider_arena = false;
      options.intra_op_threads = intra;
      options.optimization_level = level;
      auto session = models::InferenceSession::from_bytes(*env, bytes, options);
      if (!session) {
        std::fprintf(stderr, "%s\n", session.error().c_str());
        return 1;
      }
      for (const int parallel : {1, processors / 2, processors}) {
        if (intra > 1 && parallel > 1) continue;
        std::printf("  optimisation %s, %d intra-op thread(s), %2d side by side: %6.2f ms/run (load %s)\n",
                    level == ORT_ENABLE_ALL ? "all   " : "layout", intra, parallel,
                    per_run_ms(*session, runs, parallel), load_average().c_str());
      }
    }
  return 0;
}
