/*
 * Paints the backdrop of a mockup as RGBA pixels: transparent, one colour, a gradient or a blurred
 * picture. Art presets are parsed once from embedded JSON into sorted colour stops, and
 * paint_background looks them up by id. Presets and plain two-colour gradients share one pixel
 * loop, which works out the position along the gradient and asks a callback for the colour. Bad
 * colours and unknown presets fall back to defaults, while a picture that cannot be read or
 * decoded is returned as an error.
 */
#include "mockup/background.h"

#include <algorithm>
#include <cmath>

#include "core/json_read.h"
#include "embedded/mockup_art_presets.h"
#include "imaging/decode.h"
#include "imaging/hex_color.h"
#include "mockup/render.h"

namespace velmora::mockup {

namespace {

// Any alpha in the text is dropped, since the callers treat colours as opaque.
Rgb8 colour_or(const std::string& text, Rgb8 fallback) {
  auto parsed = imaging::parse_hex_color(text);
  if (!parsed) return fallback;
  return {parsed->r, parsed->g, parsed->b};
}

constexpr Rgb8 kSlate{226, 232, 240};

float num(const Json& v, const char* key) { return v.at(key).get<float>(); }

// A missing key or wrong type anywhere throws, and the whole table is then given up, not just the
// faulty preset.
std::optional<std::map<std::string, ParsedArtPreset>> parse_presets() {
  try {
    const Json doc = Json::parse(embedded::mockup_art_presets());
    std::map<std::string, ParsedArtPreset> table;
    for (const Json& raw : doc) {
      ParsedArtPreset preset;
      preset.angle = num(raw, "angleDeg");
      for (const Json& s : raw.at("linearStops")) {
        const Rgb8 c = colour_or(s.at("color").get<std::string>(), kSlate);
        preset.linear.push_back({std::clamp(num(s, "pos"), 0.f, 1.f), float(c.r), float(c.g), float(c.b)});
      }
      // interpolate needs ascending positions. The stable sort keeps stops at the same position in
      // their listed order, which decides the colours on either side of a hard edge.
      std::stable_sort(preset.linear.begin(), preset.linear.end(),
                       [](const auto& a, const auto& b) { return a.pos < b.pos; });
      if (auto it = raw.find("radials"); it != raw.end()) {
        for (const Json& l : *it) {
          ParsedRadialLayer layer;
          for (const Json& s : l.at("stops")) {
            const Rgb8 c = colour_or(s.at("color").get<std::string>(), {255, 255, 255});
            layer.stops.push_back({std::clamp(num(s, "pos"), 0.f, 1.f), float(c.r), float(c.g), float(c.b),
                                   std::clamp(num(s, "alpha"), 0.f, 1.f)});
          }
          std::stable_sort(layer.stops.begin(), layer.stops.end(),
                           [](const auto& a, const auto& b) { return a.pos < b.pos; });
          layer.cx = num(l, "cx");
          layer.cy = num(l, "cy");
          // The reciprocals save a division per pixel, and the lower bound keeps a radius of zero
          // from dividing by zero.
          layer.inv_rx = 1.f / std::max(num(l, "rx"), 0.0001f);
          layer.inv_ry = 1.f / std::max(num(l, "ry"), 0.0001f);
          preset.radials.push_back(std::move(layer));
        }
      }
      // If an id occurs twice, the later preset replaces the earlier one.
      table[raw.at("id").get<std::string>()] = std::move(preset);
    }
    return table;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The stop rule: before the first and after the last the end colours, else between neighbours.
template <class Stop, class Out>
void interpolate(const std::vector<Stop>& stops, double t, Out&& out) {
  // The list must not be empty, as front() is read at once; paint_art checks this before calling.
  if (stops.size() == 1 || t <= stops.front().pos) return out(stops.front(), stops.front(), 0.0);
  if (t >= stops.back().pos) return out(stops.back(), stops.back(), 0.0);
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (stops[i].pos >= t) {
      const auto& q = stops[i - 1];
      const auto& p = stops[i];
      // With stops at 0.2 and 0.6, t = 0.3 gives u = 0.1 / 0.4 = 0.25, a quarter of the way from q
      // to p.
      const double u = clamp01((t - q.pos) / std::max<double>(p.pos - q.pos, 0.000001));
      return out(q, p, u);
    }
  }
  out(stops.back(), stops.back(), 0.0);
}

// A fixed pattern from -0.5 up to just under 0.5 that depends only on the pixel position, so
// repeated renders match. Pixel (0, 0) gives -0.5 and (1, 0) about 0.056. Added before rounding,
// it breaks up visible bands.
double noise(std::uint32_t x, std::uint32_t y) {
  auto frac = [](double v) { return v - std::trunc(v); };
  return frac(52.982918 * frac(0.06711056 * x + 0.00583715 * y)) - 0.5;
}

// colour_at must fill all three channels, because rgb is handed over uninitialised.
template <class Colour>
RgbaImage paint_gradient(std::uint32_t W, std::uint32_t H, double angle, Colour&& colour_at) {
  RgbaImage image = RgbaImage::uninitialised(W, H);
  // Angle 90 gives theta 0 and runs left to right; 180 runs top to bottom.
  const double theta = (angle - 90) * 0.017453292;
  const double s = std::sin(theta), c = std::cos(theta);
  // Scales the projection so that opposite corners reach 0 and 1. At 135 degrees s and c are both
  // about 0.707, so the bottom right corner gives 0.707 / 1.414 + 0.5 = 1.
  const double norm = std::max(std::abs(s) + std::abs(c), 0.00001);
  for (std::uint32_t y = 0; y < H; ++y) {
    // Samples pixel centres: a height of 4 gives 0.125, 0.375, 0.625 and 0.875.
    const double yn = (y + 0.5) / std::max(H, 1u);
    for (std::uint32_t x = 0; x < W; ++x) {
      const double xn = (x + 0.5) / std::max(W, 1u);
      const double t = clamp01(((xn - 0.5) * c + (yn - 0.5) * s) / norm + 0.5);
      double rgb[3];
      colour_at(t, xn, yn, rgb);
      const double n = noise(x, y);
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * W + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = clamp_u8(rgb[k] + n);
      p[3] = 255;
    }
  }
  return image;
}

RgbaImage paint_art(std::uint32_t W, std::uint32_t H, const ParsedArtPreset& preset) {
  return paint_gradient(W, H, preset.angle, [&](double t, double xn, double yn, double* rgb) {
    if (preset.linear.empty()) {
      rgb[0] = kSlate.r, rgb[1] = kSlate.g, rgb[2] = kSlate.b;
    } else {
      interpolate(preset.linear, t, [&](const auto& q, const auto& p, double u) {
        rgb[0] = q.r + (p.r - q.r) * u, rgb[1] = q.g + (p.g - q.g) * u, rgb[2] = q.b + (p.b - q.b) * u;
      });
    }
    // Layers are blended in listed order, each over the result so far.
    for (const auto& layer : preset.radials) {
      if (layer.stops.empty()) continue;
      // Distance in units of the radii, so 1 is the rim of the ellipse. With cx 0.5 and rx 0.25,
      // xn 0.625 gives ux 0.5. Pixels beyond the rim keep their colour.
      const double ux = (xn - layer.cx) * layer.inv_rx, uy = (yn - layer.cy) * layer.inv_ry;
      const double w = std::sqrt(ux * ux + uy * uy);
      if (w > 1) continue;
      interpolate(layer.stops, w, [&](const auto& q, const auto& p, double u) {
        const double a = q.alpha + (p.alpha - q.alpha) * u;
        if (a <= 0.001) return;
        const double lc[3] = {q.r + (p.r - q.r) * u, q.g + (p.g - q.g) * u, q.b + (p.b - q.b) * u};
        // A layer value of 200 at alpha 0.25 over 100 gives 50 + 75 = 125.
        for (int k = 0; k < 3; ++k) rgb[k] = lc[k] * a + rgb[k] * (1 - a);
      });
    }
  });
}

Result<RgbaImage> paint_image(std::uint32_t W, std::uint32_t H, const std::string& path, float blur) {
  auto bytes = read_user_file(path);
  if (!bytes) return fail("cannot read background image {}: {}", path, bytes.error());
  auto decoded = TRY(imaging::decode_image_bytes(*bytes, false));
  RgbaImage image = TRY(fit_screenshot(decoded.rgba, W, H, MockupScreenFit::Cover, "#000000", 0, 0));
  const double b = std::clamp<double>(blur, 0, 24);
  // Scales the blur with the longer side so that it looks alike at different output sizes: a
  // setting of 10 gives sigma 22 at 1920 pixels and 44 at 3840.
  if (b > 0.1) blur_image_rgb(image, std::max(W, H) / 1920.0 * b * 2.2);
  return image;
}

}  // namespace

// Parsed on first use and kept for the life of the program. If parsing failed, the table stays
// empty and lookups lead to the plain gradient.
const std::map<std::string, ParsedArtPreset>& art_background_presets() {
  static const std::map<std::string, ParsedArtPreset> table = parse_presets().value_or(std::map<std::string, ParsedArtPreset>{});
  return table;
}

Result<RgbaImage> paint_background(std::uint32_t W, std::uint32_t H, const MockupBackgroundConfig& config) {
  auto solid = [&] {
    const Rgb8 c = colour_or(config.solid_color, {229, 231, 235});
    RgbaImage image = RgbaImage::uninitialised(W, H);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
      image.pixels[i] = c.r, image.pixels[i + 1] = c.g, image.pixels[i + 2] = c.b, image.pixels[i + 3] = 255;
    return image;
  };
  switch (config.mode) {
    case MockupBackgroundMode::Transparent:
      return transparent_image(W, H);
    case MockupBackgroundMode::Solid:
      return solid();
    case MockupBackgroundMode::Gradient: {
      // An id that is not in the table falls through to the two configured colours.
      if (config.preset_id) {
        const auto& table = art_background_presets();
        if (auto it = table.find(*config.preset_id); it != table.end()) return paint_art(W, H, it->second);
      }
      const Rgb8 from = colour_or(config.gradient_from, kSlate);
      const Rgb8 to = colour_or(config.gradient_to, {248, 250, 252});
      return paint_gradient(W, H, config.gradient_angle_deg, [&](double t, double, double, double* rgb) {
        rgb[0] = from.r * (1 - t) + to.r * t, rgb[1] = from.g * (1 - t) + to.g * t, rgb[2] = from.b * (1 - t) + to.b * t;
      });
    }
    case MockupBackgroundMode::Image: {
      std::string path = config.image_path.value_or("");
      const auto first = path.find_first_not_of(" \t\r\n\f\v");
      // A missing or blank path paints the solid colour and is no error.
      if (first == std::string::npos) return solid();
      path = path.substr(first, path.find_last_not_of(" \t\r\n\f\v") - first + 1);
      return paint_image(W, H, path, config.image_blur);
    }
  }
  return solid();
}

void blur_image_rgb(RgbaImage& image, double sigma) {
  if (sigma <= 0.4 || image.width == 0 || image.height == 0) return;
  // Blurs a reduced copy to save work: 3840 x 2160 gives m = 0.25 and a 960 x 540 copy, and sigma
  // 44 shrinks to 11 with it. Each side stays at 16 pixels or more.
  const double m = std::min(960.0 / std::max(image.width, image.height), 1.0);
  const auto ww = static_cast<std::uint32_t>(std::max<std::int64_t>(round_half_away(m * image.width), 16));
  const auto wh = static_cast<std::uint32_t>(std::max<std::int64_t>(round_half_away(m * image.height), 16));
  const bool same = ww == image.width && wh == image.height;
  RgbaImage work = same ? image : resize_rgba(image, std::nullopt, ww, wh).value_or(image);
  // If the reduction failed, work is still the full-size image, and the picture is left unblurred.
  if (work.width != ww || work.height != wh) return;
  const std::size_t n = static_cast<std::size_t>(ww) * wh;
  for (int k = 0; k < 3; ++k) {
    std::vector<float> plane(n);
    for (std::size_t i = 0; i < n; ++i) plane[i] = work.pixels[i * 4 + k];
    plane = box_blur_plane(plane, ww, wh, std::max(sigma * m, 1.0));
    for (std::size_t i = 0; i < n; ++i) work.pixels[i * 4 + k] = clamp_u8(plane[i]);
  }
  // The result is made opaque, whatever alpha came in.
  for (std::size_t i = 0; i < n; ++i) work.pixels[i * 4 + 3] = 255;
  // If scaling back fails, the caller's image stays as it was.
  if (same) {
    image = std::move(work);
  } else if (auto back = resize_rgba(work, std::nullopt, image.width, image.height)) {
    image = std::move(*back);
  }
}

}  // namespace velmora::mockup
