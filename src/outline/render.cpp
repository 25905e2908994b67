/*
 * Draws the finished picture from a prepared image and a style, without changing either. The
 * style's ratios become pixel lengths by multiplying with the subject's longer side, so a look
 * keeps its proportions at different sizes. Those lengths give the output rectangle, cut from the
 * work canvas, and then each output pixel is built from back to front: background, shifted copy,
 * shadow, outline band, subject. The distance field drives the band and the shadow, so no shape is
 * traced for them here. Margins and drawing use the same formulas and have to be changed together,
 * or effects get cut off at the border.
 */
#include "outline/render.h"

#include <algorithm>
#include <cmath>

#include "imaging/hex_color.h"

namespace velmora::outline {
namespace {

struct Colour {
  float r = 1, g = 1, b = 1;
};

Colour colour_or(const std::string& text, Colour fallback) {
  const auto parsed = imaging::parse_hex_color(text);
  if (!parsed) return fallback;
  return {parsed->r / 255.0f, parsed->g / 255.0f, parsed->b / 255.0f};
}

constexpr Colour kWhite{1, 1, 1};

// Colour is held premultiplied by alpha, and each layer goes on top of what is there. Two layers
// of 0.5 give an alpha of 0.5 + 0.5 × 0.5 = 0.75.
struct Accumulator {
  float r = 0, g = 0, b = 0, a = 0;
  void over(Colour c, float alpha) {
    // Written as a negation so that a NaN alpha is skipped too.
    if (!(alpha > 1e-4f)) return;
    const float k = std::min(alpha, 1.0f);
    r = c.r * k + r * (1 - k), g = c.g * k + g * (1 - k), b = c.b * k + b * (1 - k);
    a = k + a * (1 - k);
  }
};

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Bilinear sample at work position (x, y); `outside` beyond [0, W − 1) × [0, H − 1).
float sample(const std::vector<float>& f, std::uint32_t W, std::uint32_t H, float x, float y, float outside) {
  // The strict upper bounds keep the right and lower neighbours inside the buffer, and the negated
  // form sends NaN positions to the outside value as well.
  if (!(x >= 0 && y >= 0 && x < static_cast<float>(W - 1) && y < static_cast<float>(H - 1))) return outside;
  const auto x0 = static_cast<std::size_t>(x), y0 = static_cast<std::size_t>(y);
  const float tx = x - static_cast<float>(x0), ty = y - static_cast<float>(y0);
  const float* r0 = f.data() + y0 * W + x0;
  const float* r1 = r0 + W;
  const float top = r0[0] + (r0[1] - r0[0]) * tx, bottom = r1[0] + (r1[1] - r1[0]) * tx;
  return top + (bottom - top) * ty;
}

struct Style {
  float R, Wd, G, F, O, Bd, g, intensity, E, D, Sb, opacity, theta, ox, oy;
  Colour color, outer, dash_base, dash, background, shadow, offset;
  Reach reach;
};

Style style_of(const OutlineConfig& c, float R) {
  Style s{};
  s.R = R;
  s.Wd = std::clamp(c.width_ratio, 0.0f, 0.2f) * R;
  s.G = std::clamp(c.gap_ratio, 0.0f, 0.05f) * R;
  // The feather is a share of the band's own width, not of the subject, so it cannot exceed a
  // quarter of the band.
  s.F = std::clamp(c.feather_ratio, 0.0f, 0.25f) * s.Wd;
  s.O = std::clamp(c.outer_width_ratio, 0.0f, 0.15f) * R;
  s.Bd = std::clamp(c.dash_base_width_ratio, 0.0f, 0.12f) * R;
  // At least 1 pixel, as the glow divides by it.
  s.g = std::max(std::clamp(c.glow_radius_ratio, 0.005f, 0.25f) * R, 1.0f);
  s.intensity = std::clamp(c.glow_intensity, 0.0f, 1.5f);
  s.E = std::clamp(c.extra_padding_ratio, 0.0f, 0.15f) * R + 2;
  s.D = std::clamp(c.shadow.distance_ratio, 0.0f, 0.12f) * R;
  s.Sb = std::clamp(c.shadow.blur_ratio, 0.0f, 0.15f) * R;
  s.opacity = std::clamp(c.shadow.opacity, 0.0f, 1.0f);
  s.theta = c.shadow.angle_deg * 0.017453292f;
  s.ox = std::clamp(c.offset.offset_x_ratio, -0.15f, 0.15f) * R;
  s.oy = std::clamp(c.offset.offset_y_ratio, -0.15f, 0.15f) * R;
  s.color = colour_or(c.color, kWhite);
  s.outer = colour_or(c.outer_color, {0.067f, 0.067f, 0.067f});
  s.dash_base = colour_or(c.dash_base_color, kWhite);
  s.dash = colour_or(c.dash_color, {0.094f, 0.094f, 0.106f});
  s.background = colour_or(c.background_color, kWhite);
  s.shadow = colour_or(c.shadow.color, {0, 0, 0});
  s.offset = colour_or(c.offset.color, {1.0f, 0.302f, 0.31f});
  s.reach = style_reach(c, R);
  return s;
}

void lay_band(Accumulator& px, const OutlineConfig& c, const Style& s, float d, float dash) {
  // Fades the band in across the end of the gap, over 1.5 pixels. Without a gap it is 1 from the
  // subject's edge on, since a ramp centred on 0 would leave a faint seam there.
  const float k = s.G > 0.01f ? smooth_step(s.G - 0.75f, s.G + 0.75f, d) : 1.0f;
  switch (c.style) {
    case OutlineStyle::Solid:
      // With a gap of 10, a width of 20 and no feather, the band fades in from 9.25 to 10.75 and
      // out from 29.25 to 30.75. Feather starts the outer fade earlier without moving its end.
      px.over(s.color, clamp01(k * (1 - smooth_step(s.G + s.Wd - s.F - 0.75f, s.G + s.Wd + 0.75f, d))));
      break;
    case OutlineStyle::Double: {
      const float t = s.G + s.Wd + s.O;
      // The outer colour fills the full width first and the inner band is laid over it, so no
      // background shows between the two.
      px.over(s.outer, clamp01(k * (1 - smooth_step(t - 0.75f, t + 0.75f, d))));
      px.over(s.color, clamp01(k * (1 - smooth_step(s.G + s.Wd - 0.75f, s.G + s.Wd + 0.75f, d))));
      break;
    }
    case OutlineStyle::Dashed:
      if (s.Bd > 0.01f) px.over(s.dash_base, clamp01(1 - smooth_step(s.Bd - 0.75f, s.Bd + 0.75f, d)));
      px.over(s.dash, dash);
      break;
    case OutlineStyle::Glow: {
      const float rg = 2.15f * s.g;
      if (!(d < rg)) break;
      // The halo never quite reaches zero by itself, so it is faded out over the last 28 percent
      // of its range. For g = 40 the fade runs from about 62 to 86 pixels, which gives the margin
      // a definite limit.
      const float fade = smooth_step(0.72f * rg, rg, d);
      const float halo = std::exp(-std::pow(d / s.g, 1.5f));
      const float core = c.glow_core_edge ? 0.72f * std::exp(-d / std::max(0.22f * s.g, 1.0f)) : 0.0f;
      const float glow = s.intensity * halo * (1 - fade);
      const float m = std::min(0.55f * core, 0.55f);
      // Near the edge the colour is mixed towards white, by 55 percent at most, which makes the
      // core look brighter than the halo.
      const Colour lit{s.color.r + (1 - s.color.r) * m, s.color.g + (1 - s.color.g) * m,
                       s.color.b + (1 - s.color.b) * m};
      px.over(lit, clamp01(glow + core * (1 - 0.5f * glow)));
      break;
    }
  }
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::min(std::trunc(v * 255 + 0.5f), 255.0f)); }

}  // namespace

// The first value is the margin the style needs, with 2 pixels to spare for soft edges; the second
// is the nominal outer edge from which the shadow is grown. Glow sets that to 0, so its shadow
// follows the subject itself.
Reach style_reach(const OutlineConfig& c, float R) {
  const float Wd = std::clamp(c.width_ratio, 0.0f, 0.2f) * R, G = std::clamp(c.gap_ratio, 0.0f, 0.05f) * R;
  switch (c.style) {
    case OutlineStyle::Solid: return {Wd + G + 2, Wd + G};
    case OutlineStyle::Double: {
      const float base = Wd + G + std::clamp(c.outer_width_ratio, 0.0f, 0.15f) * R;
      return {base + 2, base};
    }
    case OutlineStyle::Dashed: {
      const DashGeometry g = dash_geometry(c, R);
      return {std::max(g.base, g.base + g.offset + 0.75f * g.stroke) + 2, g.base};
    }
    case OutlineStyle::Glow: return {2.15f * (std::clamp(c.glow_radius_ratio, 0.005f, 0.25f) * R) + 2, 0};
  }
  return {};
}

CanvasRect output_rect(const PreparedOutline& p, const OutlineConfig& c) {
  // The source's own place inside the padding; whatever the style draws beyond it is cut off.
  if (c.canvas_mode == OutlineCanvasMode::KeepOriginal)
    return {p.pad_px, p.pad_px, std::max(p.source_width, 1u), std::max(p.source_height, 1u)};
  const Style s = style_of(c, static_cast<float>(std::max(p.ref_dim, 1u)));
  float mt = s.reach.reach, ml = mt, mr = mt, mb = mt;
  if (c.offset.enabled) {
    // The shifted copy needs extra room only on the side it moves to: a positive ox widens the
    // right margin, a negative one the left.
    mt = std::max(mt, std::max(-s.oy, 0.0f) + 2), ml = std::max(ml, std::max(-s.ox, 0.0f) + 2);
    mr = std::max(mr, std::max(s.ox, 0.0f) + 2), mb = std::max(mb, std::max(s.oy, 0.0f) + 2);
  }
  if (c.shadow.enabled && c.shadow.opacity > 0.005f) {
    const float e = s.reach.base + 1.45f * s.Sb + 2;
    // Has to agree with the shadow sampling in render_outline: at angle 0 the shadow falls to the
    // left, at 90 degrees downwards. The margin of 1.45 × Sb lies beyond the 1.35 × Sb where the
    // blur ends.
    const float sn = std::sin(s.theta) * s.D, cs = std::cos(s.theta) * s.D;
    mt = std::max(mt, std::max(e - sn, 0.0f)), ml = std::max(ml, std::max(e + cs, 0.0f));
    mr = std::max(mr, std::max(e - cs, 0.0f)), mb = std::max(mb, std::max(e + sn, 0.0f));
  }
  const float pad = static_cast<float>(p.pad_px);
  const float W = static_cast<float>(p.work_width), H = static_cast<float>(p.work_height);
  const float bx = static_cast<float>(p.bbox.x), by = static_cast<float>(p.bbox.y);
  // Rounded outwards and held inside the work canvas. As left is at most W - 1, the lower bound
  // left + 1 for the right edge never passes W, and the rectangle keeps at least one pixel.
  const float left = std::clamp(std::floor(pad + bx - ml - s.E), 0.0f, W - 1);
  const float top = std::clamp(std::floor(pad + by - mt - s.E), 0.0f, H - 1);
  const float right = std::clamp(std::ceil(pad + bx + static_cast<float>(p.bbox.width) + mr + s.E), left + 1, W);
  const float bottom = std::clamp(std::ceil(pad + by + static_cast<float>(p.bbox.height) + mb + s.E), top + 1, H);
  return {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
          static_cast<std::uint32_t>(std::max(right - left, 1.0f)),
          static_cast<std::uint32_t>(std::max(bottom - top, 1.0f))};
}

imaging::RgbaImage render_outline(const PreparedOutline& p, const OutlineConfig& c) {
  const float R = static_cast<float>(std::max(p.ref_dim, 1u));
  const Style s = style_of(c, R);
  const CanvasRect rect = output_rect(p, c);
  std::vector<float> dashes;
  // Computed for the output rectangle, so it is indexed with output coordinates, unlike the
  // fields, which use work coordinates.
  if (c.style == OutlineStyle::Dashed) dashes = dash_mask(p, c, R, rect);
  const std::uint32_t W = p.work_width, H = p.work_height;
  const auto& field = *p.distance;
  const bool shadow = c.shadow.enabled && s.opacity > 1e-4f;
  const float shadow_dx = std::cos(s.theta) * s.D, shadow_dy = -std::sin(s.theta) * s.D;
  auto out = imaging::RgbaImage::uninitialised(rect.width, rect.height);
  for (std::uint32_t y = 0; y < rect.height; ++y) {
    const std::uint32_t wy = std::min(rect.top + y, H - 1);
    for (std::uint32_t x = 0; x < rect.width; ++x) {
      const std::uint32_t wx = std::min(rect.left + x, W - 1);
      const std::size_t wi = std::size_t{wy} * W + wx;
      const float d = field[wi];
      Accumulator px;
      if (c.background_mode == OutlineBackgroundMode::Solid) px = {s.background.r, s.background.g, s.background.b, 1};
      const float fx = static_cast<float>(wx), fy = static_cast<float>(wy);
      // Reading at the position minus the offset moves the copy by plus the offset; beyond the
      // canvas there is no coverage.
      if (c.offset.enabled) px.over(s.offset, sample(*p.soft_mask, W, H, fx - s.ox, fy - s.oy, 0.0f));
      if (shadow) {
        // Subtracting the base grows the shape to the outline's outer edge, so the shadow belongs
        // to subject and band together. Samples beyond the canvas count as far away.
        const float sd = sample(field, W, H, fx + shadow_dx, fy + shadow_dy, p.max_distance_px) - s.reach.base;
        float a;
        if (s.Sb > 0.6f) {
          const float k = 1 - smooth_step(-0.35f * s.Sb, 1.35f * s.Sb, sd);
          // Bends the falloff so that the outer part is lighter than a straight ramp: k = 0.5
          // gives 0.3625 of the opacity.
          a = s.opacity * k * (0.55f * k + 0.45f);
        } else {
          a = s.opacity * (1 - smooth_step(-0.75f, 0.75f, sd));
        }
        px.over(s.shadow, a);
      }
      lay_band(px, c, s, d, dashes.empty() ? 0.0f : dashes[std::size_t{y} * rect.width + x]);
      const std::uint8_t* src = p.padded->pixels.data() + wi * 4;
      // The subject goes last because the distance is 0 inside it and the band may have painted
      // there too.
      px.over({src[0] / 255.0f, src[1] / 255.0f, src[2] / 255.0f}, src[3] / 255.0f);
      std::uint8_t* o = out.pixels.data() + (std::size_t{y} * rect.width + x) * 4;
      // Below half an alpha step the byte would round to 0, so the pixel is cleared and the
      // division by a tiny alpha avoided. The division turns premultiplied colour back into the
      // straight alpha of the output.
      if (px.a > 1.0f / 510.0f) {
        o[0] = to_byte(clamp01(px.r / px.a)), o[1] = to_byte(clamp01(px.g / px.a)),
        o[2] = to_byte(clamp01(px.b / px.a));
        o[3] = to_byte(std::min(px.a, 1.0f));
      } else {
        o[0] = o[1] = o[2] = o[3] = 0;
      }
    }
  }
  return out;
}

}  // namespace velmora::outline
