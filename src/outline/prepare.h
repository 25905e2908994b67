#pragma once
// Preparing an image for outlines (decode, optional cut-out, speck removal, smoothing, padding,
// distance field) and writing its two previews: "{stem}-fg.png", the padded subject, and
// "{stem}-sdf.png", the distance as 16 bits over red (high byte) and green (low byte) with the
// soft coverage in blue.

#include <filesystem>
#include <optional>

#include "core/result.h"
#include "outline/manager.h"
#include "outline/prepared.h"
#include "outline/request.h"
#include "removebg/manager.h"

namespace velmora::outline {

// The model path is needed only with the automatic cut-out.
Result<PreparedOutline> prepare_outline_canvas(removebg::RemoveBgManager& removebg,
                                               const std::optional<std::filesystem::path>& model,
                                               const std::string& input, float smoothness, bool auto_cutout,
                                               bool denoise);

// Writes a new pair of previews for `prepared` into `dir` and records both with the manager.
Status write_prepare_previews(OutlineManager& manager, const std::filesystem::path& dir, PreparedOutline& prepared);

// The prepare command's body: the cached entry when its previews are still there (written again
// when not), else a fresh preparation that is stored.
Result<OutlinePrepareResponse> prepare_outline_file(OutlineManager& manager, removebg::RemoveBgManager& removebg,
                                                    const std::optional<std::filesystem::path>& model,
                                                    const std::filesystem::path& preview_dir,
                                                    const OutlinePrepareRequest& request);

// The distance field's values from the squared transform of `mask`: 0 inside, max(√d − 0.5, 0)
// outside, `max_distance` everywhere when the mask is empty.
std::vector<float> distance_field(const std::vector<std::uint8_t>& mask, std::uint32_t width, std::uint32_t height,
                                  float max_distance);

}  // namespace velmora::outline
