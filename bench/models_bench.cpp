// Model downloads and inference sessions, on this machine only:
// - download throughput of download_model from a server on 127.0.0.1 against `curl -o` of the
//   same file (and against `curl -o` followed by `sha256sum`, which is the same work as ours);
// - the cost of building a session for a model file of about 100 MB (generated here, once, by
//   tests/fixtures/models/generate.py --large), against reading the file, so the tools know what
//   keeping a session saves.
//
// usage: models_bench [megabytes=100] [runs=5]
// Options and replies name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/startup.h"
#include "models/commands.h"
#include "models/download.h"
#include "models/loopback_http.h"  // tests/models: the scripted server
#include "models/ort_env.h"
#include "models/session.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;
using Clock = std::chrono::steady_clock;

// Sorts the samples and takes the one at index runs / 2: the third smallest of 5, and also the
// third smallest of 4, where it is the upper of the two middle values. At least one run is needed
// for that element to exist.
double median_ms(int runs, const std::function<void()>& once) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    once();
    samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// A xorshift generator with a fixed start value, so the same size gives the same bytes on each run
// of the benchmark. The start value must not be zero, because shifts and xors would then yield
// zeros forever. Each byte is the low eight bits of the state.
std::string random_body(std::size_t n) {
  std::string body(n, '\0');
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (auto& c : body) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    c = static_cast<char>(x);
  }
  return body;
}

// True only if the program could be run and also reported success. Its output is not captured.
bool run(const std::vector<std::string>& argv) {
  auto r = platform::run_program(argv, {.capture_output = false, .stdin_text = std::nullopt});
  return r && r->succeeded();
}

// Times three ways of fetching the same body from the loopback server: download_model, curl alone,
// and curl followed by sha256sum. The last is the closer match, since download_model is given a
// digest to check.
void bench_download(const fs::path& work, std::size_t megabytes, int runs) {
  const std::string body = random_body(megabytes * 1024 * 1024);
  // The handler ignores the request, so any path gets the same body. It refers to the body by
  // reference, which is why the body is declared first and outlives the server.
  test::LoopbackHttpServer server([&](const test::HttpRequest&, std::size_t) { return test::HttpReply{.body = body}; });

  ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  NullEventSink events;
  Runtime runtime;
  App app(build_app_context(), events, runtime);
  register_managers(app.state());
  models::ModelSpec spec;
  spec.id = "bench-model";
  spec.tool_id = "upscale";
  spec.name = "Bench";
  spec.file_name = "bench.onnx";
  spec.url = server.url("/models/bench.onnx");
  spec.size_bytes = body.size();
  auto& manager = app.manager<models::ModelManager>();

  // The expected digest, computed once by the tool a user would use.
  const fs::path reference = work / "reference.bin";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // sha256sum reads it.
  std::ofstream(reference, std::ios::binary).write(body.data(), static_cast<std::streamsize>(body.size()));
  auto digest = platform::run_program({"sha256sum", reference.string()});
  // sha256sum prints the 64 hexadecimal digits first and the file name after them.
  spec.sha256 = digest->out.substr(0, 64);

  // Collects the outcome of the runs of all three measurements; a single failure marks the printed
  // line instead of stopping the benchmark.
  bool ok = true;
  const double ours = median_ms(runs, [&] {
    // Takes away the previous run's result so that each run has to download again. Removing a file
    // that is not there is no error, which covers the first run.
    fs::remove(work / "data" / kBundleIdentifier / "models" / "bench.onnx");
    ok &= models::download_model(models::commands::download_host(app), manager, spec).has_value();
  });
  const fs::path copy = work / "curl.bin";
  const double curl = median_ms(runs, [&] { ok &= run({"curl", "-s", "-o", copy.string(), spec.url}); });
  const double curl_sha = median_ms(runs, [&] {
    ok &= run({"curl", "-s", "-o", copy.string(), spec.url});
    ok &= run({"sha256sum", copy.string()});
  });
  const double mb = static_cast<double>(body.size()) / (1024 * 1024);
  // Rates are MiB divided by milliseconds, times 1000: 100 MiB in 250 ms is 400 MiB/s. A ratio
  // above 1 means that ours took longer.
  std::printf("download %zu MiB: ours %.0f ms (%.0f MiB/s, verified and made durable); curl -o %.0f ms (%.0f MiB/s); "
              "ratio %.2fx; curl -o + sha256sum %.0f ms, ratio %.2fx%s\n",
              megabytes, ours, mb / ours * 1000, curl, mb / curl * 1000, ours / curl, curl_sha, ours / curl_sha,
              ok ? "" : "  [A RUN FAILED]");
}

// Generates the model once, then sets the time to build a session from it against the time to read
// the file. If the generator or the ONNX Runtime environment fails, it prints why and returns, and
// the program still exits with 0.
void bench_session(const fs::path& work, std::size_t megabytes, int runs) {
  const fs::path model = work / "large.onnx";
  const fs::path generator = fs::path(VELMORA_SOURCE_DIR) / "tests/fixtures/models/generate.py";
  if (!run({"/usr/bin/python3", generator.string(), "--large", model.string(), std::to_string(megabytes)})) {
    std::printf("session: cannot generate the model (python3-onnx missing?)\n");
    return;
  }
  auto env = models::shared_ort_environment();
  if (!env) {
    std::printf("session: %s\n", env.error().c_str());
    return;
  }
  // Reads in pieces of 1 MiB into one buffer, so memory stays small whatever the model's size. The
  // last, shorter piece is still read, but it fails the stream and so ends the loop.
  const double read = median_ms(runs, [&] {
    std::ifstream in(model, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
  });
  struct Case {
    const char* name;
    models::SessionOptions options;
  };
  // Each case names only the options it changes; the others keep the defaults of SessionOptions,
  // and the first case changes none.
  const Case cases[] = {
      {"level 3, default provider", {}},
      {"level 3, CPU provider without arena, no memory pattern", {.memory_pattern = false, .cpu_provider_arena = false}},
      {"level 3, CPU-preferring policy, CPU provider with arena", {.cpu_provider_arena = true, .prefer_cpu_policy = true}},
  };
  std::printf("session for a %.0f MiB model (reading the file: %.0f ms):\n",
              static_cast<double>(fs::file_size(model)) / (1024 * 1024), read);
  for (const auto& c : cases) {
    bool ok = true;
    // The session is a temporary that is destroyed within the timed call, so a sample covers
    // building and tearing down, and no session from an earlier run is still held.
    const double build = median_ms(runs, [&] { ok &= models::InferenceSession::from_file(**env, model, c.options).has_value(); });
    std::printf("  %-56s %7.0f ms, %.1fx reading%s\n", c.name, build, build / read, ok ? "" : "  [FAILED]");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  // mkdtemp replaces the X characters in place, so it needs a writable string and not a literal.
  std::string pattern = (fs::temp_directory_path() / "velmora-models-bench-XXXXXX").string();
  const fs::path work = ::mkdtemp(pattern.data());
  bench_download(work, megabytes, runs);
  bench_session(work, megabytes, runs);
  // Both benchmarks keep their files under this folder, including the application's data folder,
  // so it goes only after both are done.
  fs::remove_all(work);
  return 0;
}
