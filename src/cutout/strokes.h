#pragma once
// Brush strokes over a selection: keep strokes raise the mask towards selected, erase strokes
// lower it, edge strokes mark pixels unknown for the edge matting. Painted as soft capsules in
// output pixels of a render rectangle.

#include <cstdint>
#include <span>
#include <vector>

#include "cutout/request.h"

namespace velmora::cutout {

// Paints `strokes` in order onto `mask` (output_w × output_h) and onto `edge_map` when given.
// Stroke coordinates are source pixels; the render rectangle of render_w × render_h at `origin_x`,
// `origin_y` maps onto the output.
void paint_strokes(std::span<const BrushStroke> strokes, std::uint32_t render_w, std::uint32_t render_h,
                   std::uint32_t output_w, std::uint32_t output_h, std::span<std::uint8_t> mask, float origin_x,
                   float origin_y, std::span<std::uint8_t> edge_map = {});

bool any_stroke(std::span<const BrushStroke> strokes, BrushMode mode);

}  // namespace velmora::cutout
