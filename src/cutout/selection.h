#pragma once
// Selection assembly: regions, strokes, inversion and edge refinement turned into one alpha mask
// over a render rectangle (a view plus a margin, or the whole image) at a render scale, with the
// source pixels of that rectangle at the same scale. The session keeps its last three masks.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "cutout/manager.h"
#include "cutout/request.h"

namespace velmora::cutout {

struct SelectionParams {
  std::string session_id;
  const std::vector<CutoutRegion>& regions;
  bool invert = false;
  const std::vector<BrushStroke>& strokes;
  bool refine_edges = true;
  EdgeWidth edge_width = EdgeWidth::Standard;
  std::optional<CutoutRect> view;
  std::optional<float> render_scale;
  std::optional<std::uint64_t> generation;  // asks for the supersede checks
};

struct RenderGeometry {
  CutoutRect view{};         // clamped into the image
  bool whole_image = false;  // the view is exactly the image
  CutoutRect render{};       // source pixels rendered
  std::uint32_t out_w = 0, out_h = 0;
  bool cropped = false;  // the render is the view widened by the margin
  CutoutRect view_in_output{};
};

RenderGeometry render_geometry(std::uint32_t width, std::uint32_t height, const std::optional<CutoutRect>& view,
                               std::optional<float> render_scale);

struct SelectionRender {
  std::shared_ptr<const imaging::RgbaImage> source;  // the render rectangle at the output size
  std::optional<std::vector<std::uint8_t>> mask;     // none: nothing selected
  std::optional<std::string> matte_provider;
  RenderGeometry geometry;
  bool used_matting = false;
};

Result<SelectionRender> render_selection(CutoutManager& manager, const std::filesystem::path& decoder_model,
                                         const std::filesystem::path& matte_model, const SelectionParams& params);

// The rectangle of a one-byte-per-pixel image, clamped into it.
std::vector<std::uint8_t> crop_mask(std::span<const std::uint8_t> mask, std::uint32_t width, std::uint32_t height,
                                    const CutoutRect& rect);

}  // namespace velmora::cutout
