#include "models/ort_env.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app_identity.h"

namespace velmora::models {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLibraryFile = "libonnxruntime.so.1";

std::atomic<Ort::Env*> g_environment{nullptr};

using AppendCpuProvider = OrtStatus* (*)(OrtSessionOptions*, int);
AppendCpuProvider g_append_cpu_provider = nullptr;  // set once, before the API is handed out

// Only the places the link used to name: this build's .deps folder for an executable of the build
// tree, the private library folder beside an installed one. Never the working directory or the
// environment, so nothing from outside chooses the code that is loaded.
Result<fs::path> library_path() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("cannot locate the running program: {}", ec.message());
  const fs::path dir = exe.parent_path();
  if (fs::equivalent(dir, VELMORA_ORT_BUILD_BIN_DIR, ec)) return dir / VELMORA_ORT_FROM_BUILD_BIN / kLibraryFile;
  return dir / VELMORA_ORT_FROM_INSTALLED_BIN / kLibraryFile;
}

Status open_runtime() {
  const fs::path path = TRY(library_path());
  // Never closed: sessions and the environment live as long as the process.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return fail(::dlerror());
  using GetApiBase = const OrtApiBase* (*)();
  auto get_base = reinterpret_cast<GetApiBase>(::dlsym(handle, "OrtGetApiBase"));
  if (!get_base) return fail("{} has no OrtGetApiBase", path.string());
  g_append_cpu_provider =
      reinterpret_cast<AppendCpuProvider>(::dlsym(handle, "OrtSessionOptionsAppendExecutionProvider_CPU"));
  if (!g_append_cpu_provider) return fail("{} has no CPU provider", path.string());
  const OrtApiBase* base = get_base();
  const OrtApi* api = base ? base->GetApi(ORT_API_VERSION) : nullptr;
  if (!api) {
    return fail("version {} does not offer API {}",
                base ? base->GetVersionString() : "unknown", ORT_API_VERSION);
  }
  Ort::InitApi(api);
  return {};
}

}  // namespace

Status load_ort_runtime() {
  static const Status loaded = [] {
    Status opened = open_runtime();
    return opened ? opened : Status(fail("cannot initialize ONNX Runtime: {}", opened.error()));
  }();
  return loaded;
}

void append_cpu_provider(Ort::SessionOptions& options, bool use_arena) {
  Ort::ThrowOnError(g_append_cpu_provider(options, use_arena ? 1 : 0));
}

Result<Ort::Env*> shared_ort_environment() {
  if (Ort::Env* existing = g_environment.load(std::memory_order_acquire)) return existing;
  TRY(load_ort_runtime());
  std::unique_ptr<Ort::Env> built;
  try {
    built = std::make_unique<Ort::Env>(ORT_LOGGING_LEVEL_WARNING, VELMORA_APP_NAME);
  } catch (const Ort::Exception& e) {
    return fail("cannot initialize ONNX Runtime: {}", e.what());
  }
  // Two first callers may both build one; the first to store wins and the other is released.
  Ort::Env* expected = nullptr;
  if (g_environment.compare_exchange_strong(expected, built.get(), std::memory_order_acq_rel)) {
    return built.release();
  }
  return expected;
}

}  // namespace velmora::models
