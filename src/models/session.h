#pragma once
// Inference sessions on the shared environment, as every tool builds and runs them: the session
// options a tool asks for, a model from a file or from bytes in memory, tensors of 32-bit floats
// or 64-bit integers over the caller's memory, inputs bound by name or by position, and every
// output handed back in the session's order with its shape.
//
// All sessions run on the CPU execution provider: the accelerated (Core ML) provider that some
// tools would try first does not exist on Linux, so every session reports the label "CPU".
//
// Errors are the inference library's own messages; each tool wraps them in its own texts
// ("failed creating input tensor: {}", "AI inference failed: {}"), except that a model file that
// will not load fails with the one text every tool uses, "cannot load AI model {}: {}".

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <onnxruntime_cxx_api.h>

#include "core/result.h"

namespace velmora::models {

inline constexpr std::string_view kCpuProvider = "CPU";

// Threads of one session's intra-op pool: the processors less one, at least 2 and at most 8;
// 4 when the count cannot be read (0).
int intra_op_thread_count(unsigned processors);
// The same for the processors this process may run on.
int intra_op_thread_count();

struct SessionOptions {
  // 3 (ORT_ENABLE_LAYOUT) is one step below 99, which enables every optimisation.
  GraphOptimizationLevel optimization_level = ORT_ENABLE_LAYOUT;
  std::optional<int> intra_op_threads;  // none: intra_op_thread_count()
  bool memory_pattern = true;
  // The CPU execution provider appended explicitly, with its memory arena on (true) or off
  // (false); none leaves the library's default provider.
  std::optional<bool> cpu_provider_arena;
  // The library's device-selection policy that prefers the CPU.
  bool prefer_cpu_policy = false;
};

// A tensor over memory the caller keeps alive, unchanged, until the run that uses it has ended.
Result<Ort::Value> float_tensor(std::span<const float> values, std::span<const std::int64_t> shape);
Result<Ort::Value> int64_tensor(std::span<const std::int64_t> values, std::span<const std::int64_t> shape);

// An output read as 32-bit floats, in place: valid while its Outputs live.
struct FloatTensor {
  std::span<const float> values;
  std::vector<std::int64_t> shape;
};

// The outputs of one run, in the session's output order.
class Outputs {
 public:
  Outputs(std::vector<std::string> names, std::vector<Ort::Value> values)
      : names_(std::move(names)), values_(std::move(values)) {}

  std::size_t size() const { return values_.size(); }
  // Output `index` as floats: an error when it is missing or not a tensor of 32-bit floats.
  Result<FloatTensor> floats(std::size_t index) const;
  // The position of the output called `name`, or none.
  std::optional<std::size_t> find(std::string_view name) const;

 private:
  std::vector<std::string> names_;
  std::vector<Ort::Value> values_;
};

struct NamedInput {
  std::string_view name;
  const Ort::Value* value;
};

class InferenceSession {
 public:
  // "cannot load AI model {path}: {message}" when the file will not load or an option is refused.
  static Result<InferenceSession> from_file(Ort::Env& env, const std::filesystem::path& model,
                                            const SessionOptions& options);
  // The library's message on failure.
  static Result<InferenceSession> from_bytes(Ort::Env& env, std::span<const std::byte> model,
                                             const SessionOptions& options);

  const std::vector<std::string>& input_names() const { return input_names_; }
  const std::vector<std::string>& output_names() const { return output_names_; }
  std::string_view provider() const { return kCpuProvider; }

  // Inputs bound by name, passed in the order given.
  Result<Outputs> run(std::span<const NamedInput> inputs);
  // Inputs bound by position: value i feeds the session's input i.
  Result<Outputs> run_positional(std::span<const Ort::Value* const> inputs);

 private:
  explicit InferenceSession(Ort::Session session);
  Result<Outputs> run_names(const std::vector<const char*>& names, const std::vector<const OrtValue*>& values);

  Ort::Session session_;
  std::vector<std::string> input_names_;
  std::vector<std::string> output_names_;
};

// Dimensions as "[1, 3, 1024, 1024]", as error texts show a shape.
std::string format_shape(std::span<const std::int64_t> shape);

}  // namespace velmora::models
