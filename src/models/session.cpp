/*
 * Turns model files or bytes into sessions, wraps caller memory as tensors, and runs sessions
 * through the library's C interface. Options and tensors both load the runtime before their first
 * library call, because the wrapper has no API table until then. Both ways of running build
 * parallel lists of names and values and meet in run_names(), whose results go into Outputs for
 * checked reading. Library exceptions caught here become error results.
 */
#include "models/session.h"

#include <sched.h>

#include <algorithm>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/text.h"
#include "models/ort_env.h"

namespace velmora::models {

namespace {

constexpr int kUnknownProcessorThreads = 4;
constexpr int kMinThreads = 2;
constexpr int kMaxThreads = 8;

// Counts the processors in this process's affinity mask, so a process pinned to 4 of 16 gets 4.
// The machine-wide count is used only when the mask cannot be read or is empty.
unsigned available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    if (int n = CPU_COUNT(&set); n > 0) return static_cast<unsigned>(n);
  }
  return std::thread::hardware_concurrency();  // 0 when unknown
}

// The first call builds the object through the library's API, so load_ort_runtime() must have
// succeeded before it.
const Ort::MemoryInfo& cpu_memory() {
  static const Ort::MemoryInfo info = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  return info;
}

// Shared body of the float and integer tensors. No element is copied: the tensor points straight
// at the caller's values, or at a static placeholder when there are none.
template <class T>
Result<Ort::Value> tensor_over(std::span<const T> values, std::span<const std::int64_t> shape) {
  // The library wants a writable pointer but only reads inputs; an empty tensor still needs one.
  static T empty_placeholder{};
  TRY(load_ort_runtime());  // a tensor may be made before any environment
  T* data = values.empty() ? &empty_placeholder : const_cast<T*>(values.data());
  try {
    return Ort::Value::CreateTensor<T>(cpu_memory(), data, values.size(), shape.data(), shape.size());
  } catch (const Ort::Exception& e) {
    return fail(e.what());
  }
}

Result<Ort::SessionOptions> make_options(const SessionOptions& o) {
  TRY(load_ort_runtime());
  try {
    Ort::SessionOptions options;
    if (o.prefer_cpu_policy) options.SetEpSelectionPolicy(OrtExecutionProviderDevicePolicy_PREFER_CPU);
    options.SetGraphOptimizationLevel(o.optimization_level);
    options.SetIntraOpNumThreads(o.intra_op_threads.value_or(intra_op_thread_count()));
    // Memory patterns are on by default in the library, so only switching them off needs a call.
    if (!o.memory_pattern) options.DisableMemPattern();
    // This tests whether a choice was made, not its value: false still appends the provider, with
    // its arena off.
    if (o.cpu_provider_arena) append_cpu_provider(options, *o.cpu_provider_arena);
    return options;
  } catch (const Ort::Exception& e) {
    return fail(e.what());
  }
}

}  // namespace

int intra_op_thread_count(unsigned processors) {
  if (processors == 0) return kUnknownProcessorThreads;
  // One processor gives 0, raised to 2; 6 give 5; 16 give 15, cut to 8.
  return std::clamp(static_cast<int>(processors) - 1, kMinThreads, kMaxThreads);
}

int intra_op_thread_count() { return intra_op_thread_count(available_processors()); }

Result<Ort::Value> float_tensor(std::span<const float> values, std::span<const std::int64_t> shape) {
  return tensor_over<float>(values, shape);
}

Result<Ort::Value> int64_tensor(std::span<const std::int64_t> values, std::span<const std::int64_t> shape) {
  return tensor_over<std::int64_t>(values, shape);
}

// Checks index, kind and element type in that order before touching the data, since reading the
// buffer as floats is valid only for a float tensor. The span points into the stored value, while
// the shape is a copy.
Result<FloatTensor> Outputs::floats(std::size_t index) const {
  if (index >= values_.size()) return fail("the model has no output {} (it has {})", index, values_.size());
  const Ort::Value& value = values_[index];
  try {
    if (!value.IsTensor()) return fail("output {} is not a tensor", names_[index]);
    auto info = value.GetTensorTypeAndShapeInfo();
    if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
      return fail("output {} holds elements of type {}, not 32-bit floats", names_[index],
                  static_cast<int>(info.GetElementType()));
    const std::size_t count = info.GetElementCount();
    // An output with a zero dimension, such as [0, 4], has no elements and yields an empty span
    // over a null pointer, not an error.
    const float* data = count ? value.GetTensorData<float>() : nullptr;
    return FloatTensor{{data, count}, info.GetShape()};
  } catch (const Ort::Exception& e) {
    return fail(e.what());
  }
}

// Linear search for an exact match; the position found can be passed to floats().
std::optional<std::size_t> Outputs::find(std::string_view name) const {
  auto it = std::find(names_.begin(), names_.end(), name);
  if (it == names_.end()) return std::nullopt;
  return static_cast<std::size_t>(it - names_.begin());
}

// Members are initialised in the order they are declared, so session_ must stay declared before
// the name lists: they read from it after the parameter has been moved away.
InferenceSession::InferenceSession(Ort::Session session)
    : session_(std::move(session)), input_names_(session_.GetInputNames()), output_names_(session_.GetOutputNames()) {}

Result<InferenceSession> InferenceSession::from_file(Ort::Env& env, const std::filesystem::path& model,
                                                     const SessionOptions& options) {
  // Refused options and a failed load share this wording. The path is made valid UTF-8 first, as a
  // Linux file name may hold other bytes.
  auto failed = [&](std::string_view message) {
    return fail("cannot load AI model {}: {}", text::to_valid_utf8(model.native()), message);
  };
  auto built = make_options(options);
  if (!built) return failed(built.error());
  try {
    return InferenceSession(Ort::Session(env, model.c_str(), *built));
  } catch (const Ort::Exception& e) {
    return failed(e.what());
  }
}

Result<InferenceSession> InferenceSession::from_bytes(Ort::Env& env, std::span<const std::byte> model,
                                                      const SessionOptions& options) {
  auto built = TRY(make_options(options));
  try {
    return InferenceSession(Ort::Session(env, model.data(), model.size(), built));
  } catch (const Ort::Exception& e) {
    return fail(e.what());
  }
}

// Each input's value pointer must be non-null, as it is dereferenced here. Names are not checked
// against the session's own list before the library gets them.
Result<Outputs> InferenceSession::run(std::span<const NamedInput> inputs) {
  std::vector<const char*> names;
  std::vector<const OrtValue*> values;
  std::vector<std::string> owned;  // names as NUL-terminated text
  owned.reserve(inputs.size());
  for (const auto& input : inputs) {
    owned.emplace_back(input.name);
    values.push_back(*input.value);
  }
  // The pointers are taken only once every string is in place; growth of the vector could move
  // short strings and leave earlier pointers dangling.
  for (const auto& name : owned) names.push_back(name.c_str());
  return run_names(names, values);
}

Result<Outputs> InferenceSession::run_positional(std::span<const Ort::Value* const> inputs) {
  // Too many values would read past the name list. Fewer are passed on: 2 values for a model with
  // 3 inputs bind to its first 2.
  if (inputs.size() > input_names_.size())
    return fail("the model takes {} inputs, not {}", input_names_.size(), inputs.size());
  std::vector<const char*> names;
  std::vector<const OrtValue*> values;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    names.push_back(input_names_[i].c_str());
    values.push_back(*inputs[i]);
  }
  return run_names(names, values);
}

Result<Outputs> InferenceSession::run_names(const std::vector<const char*>& names,
                                            const std::vector<const OrtValue*>& values) {
  std::vector<const char*> outputs;
  for (const auto& name : output_names_) outputs.push_back(name.c_str());
  // Null entries ask the library to allocate each output itself.
  std::vector<OrtValue*> produced(outputs.size(), nullptr);
  OrtStatus* status = Ort::GetApi().Run(session_, nullptr, names.data(), values.data(), values.size(),
                                        outputs.data(), outputs.size(), produced.data());
  // Wrapped at once so every produced value is released, also on failure.
  std::vector<Ort::Value> owned;
  owned.reserve(produced.size());
  for (OrtValue* v : produced) owned.emplace_back(v);
  if (status) {
    // The text belongs to the status, so it is copied before the status is released.
    std::string message = Ort::GetApi().GetErrorMessage(status);
    Ort::GetApi().ReleaseStatus(status);
    return fail(std::move(message));
  }
  return Outputs(output_names_, std::move(owned));
}

// An empty shape, that of a scalar, gives "[]".
std::string format_shape(std::span<const std::int64_t> shape) { return fmt::format("[{}]", fmt::join(shape, ", ")); }

}  // namespace velmora::models
