/*
 * Turns an image file into the open cutout session by way of one encoder run. load_image_session
 * announces the load, reads the file, runs run_sam_encoder inside the encoder cache and hands the
 * picture with its embeddings to the manager. The load's order number ties these steps together:
 * begin_load has to come first, since both the check before inference and replace_session compare
 * against the newest load begun.
 */
#include "cutout/encoder.h"

#include <chrono>

#include "core/paths.h"
#include "core/runtime.h"
#include "imaging/model_source.h"
#include "imaging/reencode.h"
#include "removebg/inference.h"

namespace velmora::cutout {
namespace {

constexpr std::array<const char*, 3> kEmbeddingNames = {"image_embeddings.0", "image_embeddings.1",
                                                        "image_embeddings.2"};

std::vector<CutoutWarning> warnings_of(const imaging::ImageProps& props) {
  std::vector<CutoutWarning> out;
  imaging::add_source_warnings(out, props, /*deep_bits=*/9);
  return out;
}

}  // namespace

Result<SamEmbeddings> run_sam_encoder(models::InferenceSession& session, const imaging::RgbaImage& image) {
  // The same input the background removal feeds: over white unless opaque, stretched to
  // 1024 × 1024, normalised per channel.
  auto input = TRY(removebg::prepare_input(image));
  constexpr std::array<std::int64_t, 4> shape = {1, 3, 1024, 1024};
  auto tensor = models::float_tensor(input, shape);
  if (!tensor) return fail("failed creating SAM encoder tensor: {}", tensor.error());
  const models::NamedInput inputs[] = {{"pixel_values", &*tensor}};
  auto outputs = session.run(inputs);
  if (!outputs) return fail("SAM encoder inference failed: {}", outputs.error());
  // Extra outputs are tolerated and ignored; only positions 0 to 2 are read below.
  if (outputs->size() < 3) return fail("SAM encoder gave {} outputs (expected 3)", outputs->size());
  SamEmbeddings out;
  for (std::size_t i = 0; i < 3; ++i) {
    auto t = outputs->floats(i);
    if (!t) return fail("failed extracting {}: {}", kEmbeddingNames[i], t.error());
    // The rank is checked before the shape is copied, because the destination holds exactly four
    // dimensions and a longer shape would write past it.
    if (t->shape.size() != 4) return fail("unexpected {} rank {}", kEmbeddingNames[i], t->shape.size());
    // The values are copied so that the embeddings outlive `outputs`, which is destroyed on
    // return.
    out[i].values.assign(t->values.begin(), t->values.end());
    std::copy(t->shape.begin(), t->shape.end(), out[i].shape.begin());
  }
  return out;
}

Result<CutoutLoadResult> load_image_session(CutoutManager& manager, const std::filesystem::path& encoder_model,
                                            const std::optional<std::filesystem::path>& coreml_cache,
                                            const std::string& path, std::uint64_t order) {
  (void)coreml_cache;
  const auto start = std::chrono::steady_clock::now();
  if (order == 0) order = next_task_id();
  // Registered before the slow read and decode, so that an older load still at work counts as
  // superseded from here on.
  manager.begin_load(order);
  auto [decoded, bytes_in] = TRY(imaging::read_model_source(resolve_path(path)));
  auto warnings = warnings_of(decoded.props);
  manager.touch();
  // Only `rgba` is moved out; `props` stays intact, and its format is still read for the result.
  auto source = std::make_shared<const imaging::RgbaImage>(std::move(decoded.rgba));
  std::string provider;
  auto embeddings = TRY(manager.encoder().use(
      encoder_model, [&](models::InferenceSession& session, const std::string& label) -> Result<SamEmbeddings> {
        provider = label;
        // Loads queue here for the encoder: one superseded meanwhile need not run it.
        if (manager.load_superseded(order)) return fail(std::string(kLoadSupersededText));
        return run_sam_encoder(session, *source);
      }));
  ImageSessionState state;
  state.id = "cutout-" + std::to_string(manager.next_number());
  state.path = path;
  state.source = source;
  state.embeddings = std::make_shared<const SamEmbeddings>(std::move(embeddings));
  CutoutLoadResult result;
  result.session_id = state.id;
  result.path = path;
  result.width = source->width;
  result.height = source->height;
  result.source_format = decoded.props.format;
  result.bytes_in = bytes_in;
  result.provider = std::move(provider);
  result.warnings = std::move(warnings);
  TRY(manager.replace_session(order, std::move(state)));
  // Measured from entry, so reading, decoding and waiting for the encoder count along with the
  // inference itself.
  result.encode_ms = imaging::elapsed_ms_since(start);
  return result;
}

}  // namespace velmora::cutout
