#pragma once
// Prompt decoding: one region's points and box run through the prompt decoder against the open
// session's embeddings, its candidate masks ranked and one chosen by the region's mask level, and
// all regions united into one 256 × 256 logit map. Decoded prompts are cached per session under
// their prompt key, so a region the user did not change is not decoded again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "cutout/manager.h"
#include "cutout/request.h"

namespace velmora::cutout {

inline constexpr std::string_view kDecoderModelId = "cutout-sam2.1-hiera-small-decoder";

// The regions with at least one point or a box, in request order.
std::vector<const CutoutRegion*> active_regions(const std::vector<CutoutRegion>& regions);
// Candidate indices by ascending area (logits above 0), ties by index.
std::vector<std::size_t> area_order(std::span<const float> masks, std::size_t count);
// K scores: value i of the output while i is below its last dimension, else 0.
std::vector<float> candidate_scores(std::span<const float> values, std::span<const std::int64_t> shape,
                                    std::size_t count);
// 255 where the logit is above 0, else 0.
std::vector<std::uint8_t> binary_mask_from_logits(std::span<const float> logits);
// 255 where the value is 128 or more, else 0.
std::vector<std::uint8_t> binary_mask_from_alpha(std::span<const std::uint8_t> alpha);

SamDecodedCandidates rank_mask_candidates(std::vector<float> masks, std::span<const float> scores, std::uint32_t width,
                                          std::uint32_t height, std::span<const CutoutPoint> points);
std::size_t choose_candidate(const SamDecodedCandidates& decoded, MaskLevel level);
// The chosen candidate's 65,536 logits.
std::span<const float> chosen_logits(const SamDecodedCandidates& decoded, MaskLevel level);

Result<SamDecodedCandidates> run_sam_decoder(models::InferenceSession& session, const SamEmbeddings& embeddings,
                                             std::uint32_t width, std::uint32_t height,
                                             std::span<const CutoutPoint> points, const std::optional<CutoutBox>& box);

struct RegionUnion {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::vector<float>> logits;  // none: no active region
};
Result<RegionUnion> union_region_logits(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                        const std::string& session_id, const std::vector<CutoutRegion>& regions);

// The shorter side, in image pixels, of the box around the positive cells; none when there are none.
std::optional<float> selection_min_extent(std::uint32_t width, std::uint32_t height, std::span<const float> logits);

}  // namespace velmora::cutout
