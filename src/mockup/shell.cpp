/*
 * Draws the parts of a browser-like shell around a screenshot: its bar with buttons, address field
 * and text, and the outline of the whole device. The bar's height follows from the screen width
 * and is handed to the bar drawing, which picks a layout by shell family and passes the text on to
 * Cairo and Pango. The corner and border pass works on the finished device image and has to run
 * last, since it clears what lies outside the rounded outline. All of them change the image in
 * place.
 */
#include "mockup/shell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/text_library.h"

namespace velmora::mockup {

namespace {

// The text functions are reached through a table that may not have loaded, so nothing may be
// called through it before its loaded flag has been tested.
const platform::TextLibrary& lib() { return platform::text_library(); }

using Shell = BrowserShellVariant;

bool is_safari(Shell s) { return s == Shell::SafariLight || s == Shell::SafariDark; }
bool is_chrome(Shell s) { return s == Shell::ChromeLight || s == Shell::ChromeDark; }

void disc(RgbaImage& image, Rgb8 colour, double cx, double cy, double rd) {
  // The box reaches 1.5 pixels past the radius to take in the soft edge and is clipped to the
  // image, so a disc partly or wholly outside writes only to existing pixels.
  const auto x0 = static_cast<std::int64_t>(std::max(std::floor(cx - rd - 1.5), 0.0));
  const auto x1 = static_cast<std::int64_t>(std::min(std::ceil(cx + rd + 1.5), double(image.width)));
  const auto y0 = static_cast<std::int64_t>(std::max(std::floor(cy - rd - 1.5), 0.0));
  const auto y1 = static_cast<std::int64_t>(std::min(std::ceil(cy + rd + 1.5), double(image.height)));
  for (std::int64_t y = y0; y < y1; ++y)
    for (std::int64_t x = x0; x < x1; ++x) {
      const double cov = edge_coverage(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - rd);
      if (cov > 0.001)
        blend_pixel(&image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4], colour.r, colour.g, colour.b,
                    cov);
    }
}

void fill_rect(RgbaImage& image, Rgb8 colour, double x, double y, double w, double h) {
  // Edges snap to whole pixels, so there is no soft border, and two rectangles sharing an edge
  // coordinate meet without a gap or overlap.
  const auto x0 = static_cast<std::int64_t>(std::max(std::round(x), 0.0));
  const auto x1 = static_cast<std::int64_t>(std::min(std::round(x + w), double(image.width)));
  const auto y0 = static_cast<std::int64_t>(std::max(std::round(y), 0.0));
  const auto y1 = static_cast<std::int64_t>(std::min(std::round(y + h), double(image.height)));
  for (std::int64_t py = y0; py < y1; ++py)
    for (std::int64_t px = x0; px < x1; ++px)
      blend_pixel(&image.pixels[(static_cast<std::size_t>(py) * image.width + px) * 4], colour.r, colour.g, colour.b,
                  1);
}

constexpr Rgb8 kButtons[3] = {{0xFF, 0x5F, 0x56}, {0xFF, 0xBD, 0x2E}, {0x27, 0xC9, 0x3F}};

}  // namespace

// A share of the screen width within limits that keep the bar legible. For Safari a width of 1000
// gives 42, while 800 would give 33.6 and is raised to 36. CardPlain has no bar and returns 0.
std::uint32_t shell_bar_height(Shell shell, std::uint32_t sw) {
  double v = 0;
  if (is_safari(shell)) v = std::clamp(0.042 * sw, 36.0, 92.0);
  else if (is_chrome(shell)) v = std::clamp(0.056 * sw, 48.0, 120.0);
  else if (shell != Shell::CardPlain) v = std::clamp(0.032 * sw, 28.0, 72.0);
  return static_cast<std::uint32_t>(round_half_away(v));
}

Rgb8 shell_base_colour(Shell shell) {
  switch (shell) {
    case Shell::ChromeLight: return {0xDE, 0xE1, 0xE6};
    case Shell::ChromeDark: return {0x20, 0x21, 0x24};
    case Shell::SafariDark:
    case Shell::MinimalDark: return {0x26, 0x27, 0x2B};
    default: return {0xF3, 0xF4, 0xF6};
  }
}

// Lays everything out from the bar height bh, so the bar keeps its look at different device sizes;
// the clamps hold the details within a usable range.
void draw_shell_bar(RgbaImage& device, const ProceduralDevice& sel, double bh) {
  const Shell shell = sel.shell;
  const bool dark = is_dark_shell(shell);
  const double dw = device.width;
  const Rgb8 text_colour = dark ? Rgb8{0xC4, 0xC8, 0xD0} : Rgb8{0x52, 0x58, 0x62};
  const std::string text(sel.address_bar_text);
  const auto first = text.find_first_not_of(" \t\r\n");
  const std::string trimmed =
      first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  // Skips text that would be too small or too narrow to read, and spares the costly surface round
  // trip when there is nothing to write.
  auto maybe_text = [&](double size, double cx, double cy, double max_width) {
    if (size >= 6 && max_width >= 12 && !trimmed.empty())
      draw_bar_text(device, trimmed, size, cx, cy, max_width, text_colour);
  };
  if (is_chrome(shell)) {
    const double ts_f = 0.48 * bh;
    const double cy = 0.52 * ts_f, spacing = std::clamp(0.65 * ts_f, 10.0, 28.0);
    const double rd = std::clamp(0.21 * ts_f, 3.0, 9.0), x0 = std::clamp(0.55 * ts_f, 10.0, 26.0);
    for (int i = 0; i < 3; ++i) disc(device, kButtons[i], x0 + i * spacing, cy, rd);
    // The strip's edge is rounded to a whole pixel for the fills below, while the buttons above
    // use the unrounded height. A bar of 100 splits into a strip of 48 and a toolbar of 52.
    const double ts = static_cast<double>(round_half_away(0.48 * bh));
    const Rgb8 tab = dark ? Rgb8{0x35, 0x36, 0x3A} : Rgb8{0xFF, 0xFF, 0xFF};
    // The tab is as tall as the strip but starts lower, so its foot runs into the toolbar filled
    // next in the same colour and the two join. With a strip of 48 it spans 7.68 to 55.68.
    fill_rounded_rect(device, tab, x0 + 3 * spacing + 4, std::max(0.16 * ts, 4.0), std::clamp(0.24 * dw, 96.0, 260.0),
                      ts, std::clamp(0.24 * ts, 4.0, 10.0));
    const double tb = std::max(bh - ts, 1.0);
    fill_rect(device, tab, 0, ts, dw, tb);
    const double m = std::clamp(0.09 * dw, 40.0, 120.0);
    const double bw = std::max(dw - 2 * m, 80.0), hb = std::max(0.64 * tb, 16.0);
    const double by = ts + (tb - hb) / 2;
    fill_rounded_rect(device, dark ? Rgb8{0x20, 0x21, 0x24} : Rgb8{0xF1, 0xF3, 0xF4}, m, by, bw, hb, hb / 2);
    maybe_text(std::clamp(0.48 * hb, 10.0, 22.0), m + bw / 2, by + hb / 2, bw - 24);
  } else {
    const double cy = 0.5 * bh, spacing = std::clamp(0.52 * bh, 10.0, 28.0);
    const double rd = std::clamp(0.16 * bh, 3.0, 9.0), x0 = std::clamp(0.48 * bh, 10.0, 26.0);
    for (int i = 0; i < 3; ++i) disc(device, kButtons[i], x0 + i * spacing, cy, rd);
    if (is_safari(shell)) {
      // Below about 194 pixels the range [120, 0.62 dw] is empty: the upper end wins.
      const double fw = std::min(std::max(0.44 * dw, 120.0), 0.62 * dw);
      const double fh = std::max(0.58 * bh, 16.0);
      fill_rounded_rect(device, dark ? Rgb8{0x38, 0x3A, 0x40} : Rgb8{0xE5, 0xE7, 0xEB}, (dw - fw) / 2, (bh - fh) / 2,
                        fw, fh, 0.28 * fh);
      if (!trimmed.empty()) {
        maybe_text(std::clamp(0.48 * fh, 10.0, 22.0), dw / 2, bh / 2, fw - 20);
      } else {
        // With no address to show, a short stroke in the middle of the field stands in for the
        // text.
        const double pw = std::max(0.34 * fw, 36.0), ph = std::max(0.22 * fh, 4.0);
        fill_rounded_rect(device, dark ? Rgb8{0x5E, 0x62, 0x6C} : Rgb8{0xB4, 0xBA, 0xC4}, (dw - pw) / 2, (bh - ph) / 2,
                          pw, ph, ph / 2);
      }
    } else {
      maybe_text(std::clamp(0.34 * bh, 10.0, 22.0), dw / 2, bh / 2, 0.56 * dw);
    }
  }
  // A faint line on the bar's last row separates it from the screen. It is drawn after the fills,
  // which would otherwise cover it, and skipped when the bar is taller than the image.
  const auto row = static_cast<std::int64_t>(std::max(bh - 1, 0.0));
  if (row < device.height) {
    const std::uint8_t v = dark ? 255 : 0;
    for (std::uint32_t x = 0; x < device.width; ++x)
      blend_pixel(&device.pixels[(static_cast<std::size_t>(row) * device.width + x) * 4], v, v, v, 22 / 255.0);
  }
}

// Copies the whole device image into a Cairo surface, draws one line of text centred at (cx, cy)
// and copies the whole surface back. The text is cut to max_width.
void draw_bar_text(RgbaImage& device, const std::string& text, double size, double cx, double cy, double max_width,
                   Rgb8 colour) {
  if (!lib().loaded) return;  // the bar goes without its text, as when a surface cannot be made
  const int w = static_cast<int>(device.width), h = static_cast<int>(device.height);
  cairo_surface_t* surface = lib().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo reports failure through the status of the returned surface and not through a null
  // pointer, so even a failed surface is destroyed here.
  if (lib().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    lib().cairo_surface_destroy(surface);
    return;
  }
  // The guards are declared in order of dependence, so on each later return the layout goes first,
  // then the context, then the surface.
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_guard(surface, lib().cairo_surface_destroy);
  const int stride = lib().cairo_image_surface_get_stride(surface);
  lib().cairo_surface_flush(surface);
  std::uint8_t* data = lib().cairo_image_surface_get_data(surface);
  // Premultiplied, in the surface's native-endian ARGB words.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &device.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      // Divides by 255 with rounding, using a multiplication and a shift: 200 at alpha 128 gives
      // 100. The largest product is about 2.14 billion, which fits 32 unsigned bits.
      auto pm = [&](std::uint8_t c) { return static_cast<std::uint32_t>(((c * p[3] + 127) * 32897u) >> 23); };
      const std::uint32_t word = (std::uint32_t(p[3]) << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
      // Rows are addressed by the stride Cairo reports, not by an assumed 4 * w, and memcpy avoids
      // an aliasing problem with the byte buffer.
      std::memcpy(data + static_cast<std::size_t>(y) * stride + x * 4, &word, 4);
    }
  // Tells Cairo that the pixels were changed behind its back; this has to happen before it draws
  // on them.
  lib().cairo_surface_mark_dirty(surface);
  cairo_t* cr = lib().cairo_create(surface);
  std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr_guard(cr, lib().cairo_destroy);
  PangoLayout* layout = lib().pango_cairo_create_layout(cr);
  if (!layout) return;
  std::unique_ptr<PangoLayout, void (*)(gpointer)> layout_guard(layout, lib().g_object_unref);
  PangoFontDescription* desc = lib().pango_font_description_new();
  lib().pango_font_description_set_family(desc, "sans-serif");
  lib().pango_font_description_set_weight(desc, PANGO_WEIGHT_MEDIUM);
  // An absolute size counts in device units, here pixels, so the text does not depend on a
  // resolution setting as a point size would.
  lib().pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  lib().pango_layout_set_font_description(layout, desc);
  // The layout has taken its own copy, so the description can be released at once.
  lib().pango_font_description_free(desc);
  // Line breaks inside the text do not start a new line, which would upset the vertical centring.
  lib().pango_layout_set_single_paragraph_mode(layout, TRUE);
  lib().pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  PangoRectangle logical;
  lib().pango_layout_get_extents(layout, nullptr, &logical);
  const double baseline = lib().pango_layout_get_baseline(layout) / double(PANGO_SCALE);
  // Ascent and descent are measured from the baseline to the logical box. With a baseline of 12
  // and a box from 0 to 16 they are 12 and 4, so base_y is cy + 4 and the box spans cy - 8 to cy +
  // 8.
  const double ascent = baseline - logical.y / double(PANGO_SCALE);
  const double descent = (logical.y + logical.height) / double(PANGO_SCALE) - baseline;
  const double line_width = logical.width / double(PANGO_SCALE);

  lib().cairo_save(cr);
  lib().cairo_rectangle(cr, cx - max_width / 2, cy - size, max_width, 2 * size);
  lib().cairo_clip(cr);
  lib().cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
  // Text that fits is centred. Longer text starts at the field's left edge and is clipped on the
  // right, so its beginning stays visible.
  const double x = cx - std::min(max_width, line_width) / 2;
  const double base_y = cy + (ascent - descent) / 2;
  // Pango places a layout by its top-left corner, so the baseline is subtracted to make it land on
  // base_y.
  lib().cairo_move_to(cr, x - logical.x / double(PANGO_SCALE), base_y - baseline);
  lib().pango_cairo_show_layout(cr, layout);
  lib().cairo_restore(cr);
  // Pending drawing must reach the pixel memory before it is read directly.
  lib().cairo_surface_flush(surface);

  for (int y = 0; y < h; ++y)
    for (int x2 = 0; x2 < w; ++x2) {
      std::uint32_t word;
      std::memcpy(&word, data + static_cast<std::size_t>(y) * stride + x2 * 4, 4);
      std::uint8_t* p = &device.pixels[(static_cast<std::size_t>(y) * w + x2) * 4];
      const std::uint8_t a = word >> 24;
      const std::uint8_t c[3] = {std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word)};
      if (a == 255) {
        p[0] = c[0], p[1] = c[1], p[2] = c[2];
      } else if (a == 0) {
        p[0] = p[1] = p[2] = 0;
      } else {
        // Undoes the premultiplication, capped at 255. Translucent pixels can shift by a step even
        // away from the text: 200 at alpha 128 was stored as 100 and returns as 199. Opaque ones
        // come back unchanged.
        for (int k = 0; k < 3; ++k)
          p[k] = static_cast<std::uint8_t>(std::min<std::int64_t>(round_half_away(c[k] / (a / 255.0)), 255));
      }
      p[3] = a;
    }
}

void corner_and_border_pass(RgbaImage& device, Shell shell, double corner_radius, bool show_border) {
  const double dw = device.width, dh = device.height;
  // A plain card may be rounded up to half its shorter side, while shells with a bar stop at 64 so
  // that the curve does not eat into the bar's contents.
  const double r = shell == Shell::CardPlain ? std::min({std::max(corner_radius, 0.0), dw / 2, dh / 2})
                                             : std::min({std::max(corner_radius, 0.0), std::min(dw / 2, 64.0), dh / 2});
  const bool dark = is_dark_shell(shell);
  const double border_alpha = (dark ? 42 : 32) / 255.0;
  const std::uint8_t bv = dark ? 255 : 0;
  for (std::uint32_t y = 0; y < device.height; ++y) {
    for (std::uint32_t x = 0; x < device.width; ++x) {
      std::uint8_t* p = &device.pixels[(static_cast<std::size_t>(y) * device.width + x) * 4];
      const double d = rounded_rect_distance(x + 0.5 - dw / 2, y + 0.5 - dh / 2, dw / 2, dh / 2, r);
      // Clears colour along with alpha, so no trace of the shell remains in the transparent
      // corners.
      if (d > 1) {
        p[0] = p[1] = p[2] = p[3] = 0;
        continue;
      }
      if (show_border && d > -1.5) {
        const double cov = (1 - smoothstep(clamp01(d))) * (1 - smoothstep(clamp01(d + 1.5)));
        const double a = cov * border_alpha;
        if (a > 0.001) blend_pixel(p, bv, bv, bv, a);
      }
      // Runs after the border so that the border fades together with the corner. At radius 0 the
      // pixel centres all lie at least half a pixel inside the outline, so nothing was cleared
      // above and alpha is left alone here.
      if (r > 0.01 && d > -0.75) p[3] = clamp_u8(p[3] * edge_coverage(d));
    }
  }
}

}  // namespace velmora::mockup
