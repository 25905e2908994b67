#pragma once
// Opening an image in the cutout: the file read and decoded upright, the image encoder run once
// over the whole picture, and the picture with its embeddings stored as the open session, which
// every later prompt decodes against.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"
#include "cutout/manager.h"
#include "cutout/request.h"

namespace velmora::cutout {

inline constexpr std::string_view kEncoderModelId = "cutout-sam2.1-hiera-small-encoder-fp16";

// The encoder's outputs 0, 1 and 2 (by position) for `image` on `session`.
Result<SamEmbeddings> run_sam_encoder(models::InferenceSession& session, const imaging::RgbaImage& image);

// Replaces the open session with one for `path`; a failure leaves the open session as it was.
// The compiled-model cache directory is not used: the sessions run on the CPU. `order` numbers
// the load by when it was asked for (0: now); a load that a newer one has begun after fails with
// kLoadSupersededText and opens nothing.
Result<CutoutLoadResult> load_image_session(CutoutManager& manager, const std::filesystem::path& encoder_model,
                                            const std::optional<std::filesystem::path>& coreml_cache,
                                            const std::string& path, std::uint64_t order = 0);

}  // namespace velmora::cutout
