/*
 * Renders a mockup scene: it paints the background, then draws the device slots from the lowest
 * z-index to the highest. For each slot the screenshot is read and decoded once per path, fitted
 * to the screen, combined with either a catalog frame or a drawn shell, and placed on the canvas
 * after its shadow. Catalog frames come decoded from the MockupManager, and their file paths must
 * already be in the resolved assets. The first failure ends the render, and no partial image is
 * returned.
 */
#include "mockup/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/decode.h"
#include "mockup/background.h"
#include "mockup/shadow.h"
#include "mockup/shell.h"

namespace velmora::mockup {

namespace {

// `bytes` is the size of the encoded file, not of the decoded pixels.
struct Screenshot {
  RgbaImage image;
  std::uint64_t bytes = 0;
  imaging::SourceFormat format = imaging::SourceFormat::Png;
};

// Shadow and device both take the angle from here, so they stay aligned when a setting lies
// outside the range.
double clamp_angle(float deg) { return std::clamp<double>(deg, -45, 45); }

// The inset matters for the window fit alone; the other fits ignore it, along with the background.
Result<RgbaImage> fit_into(const RgbaImage& shot, std::uint32_t w, std::uint32_t h, const EffectiveSlot& slot,
                           const MockupConfig& config, std::uint32_t inset) {
  if (slot.settings.screen_fit == MockupScreenFit::Window)
    return render_screen_window(shot, w, h, slot.settings, config.background, inset);
  return fit_screenshot(shot, w, h, slot.settings.screen_fit, slot.settings.contain_fill_color, slot.settings.screen_pan_x,
                        slot.settings.screen_pan_y);
}

// Resizes to the placement first. An angle below 0.001 degrees takes the direct blend, which keeps
// pixels sharp by avoiding the bilinear sampling; otherwise the image turns about the placement's
// centre.
Status draw_device(RgbaImage& canvas, const RgbaImage& device, const Placement& p, double angle) {
  auto sized = TRY(resize_rgba(device, std::nullopt, p.width, p.height));
  if (std::abs(angle) < 0.001) blend_over(canvas, sized, p.x, p.y);
  else draw_rotated(canvas, sized, p.x + p.width / 2.0, p.y + p.height / 2.0, angle);
  return {};
}

// Builds the device at the frame's own resolution, so that mask, screenshot and frame line up
// pixel by pixel, and scales the finished picture once at the end.
Status draw_raster(RgbaImage& canvas, MockupManager& manager, const RasterDevice& sel, const ResolvedAssets& assets,
                   const Screenshot& shot, const EffectiveSlot& slot, const MockupConfig& config) {
  auto found = assets.find({sel.device_id, sel.variant_id});
  if (found == assets.end()) return fail("Device assets not resolved for {}/{}", sel.device_id, sel.variant_id);
  const auto& v = found->second.variant;
  auto frame = TRY(manager.load_decoded_frame(found->second.frame_path, found->second.mask_path, v.frame.sha256,
                                              v.mask.sha256, v.screen, v.safe_insets));
  // The pointers refer to the shared decoded frame or to local rotated copies. The shared one is
  // const and may serve other renders, so it is not turned in place; the copies are declared
  // outside the branch to outlive it.
  const RgbaImage* frame_rgba = &frame->frame_rgba;
  const std::vector<std::uint8_t>* mask = &frame->mask_gray;
  const std::vector<std::uint8_t>* outline = &frame->silhouette;
  ScreenRect screen = frame->screen;
  ScreenSafeInsets insets = frame->safe_insets;
  RgbaImage rotated_frame;
  std::vector<std::uint8_t> rotated_mask, rotated_outline;
  if (sel.rotated) {
    const std::uint32_t W = frame_rgba->width, H = frame_rgba->height;
    rotated_frame = rotate_rgba_ccw(*frame_rgba);
    rotated_mask = rotate_plane_ccw(*mask, W, H);
    rotated_outline = rotate_plane_ccw(*outline, W, H);
    frame_rgba = &rotated_frame, mask = &rotated_mask, outline = &rotated_outline;
    // After the counter-clockwise turn the old right margin is the new top. With W = 1000, x = 50
    // and width = 880, the screen starts at row 70; its new x is the old y, and width and height
    // change places.
    const std::int64_t nx = std::max<std::int64_t>(std::int64_t(W) - screen.x - screen.width, 0);
    screen = {screen.y, static_cast<std::uint32_t>(nx), screen.height, screen.width};
    // Old right becomes top, bottom becomes right, left becomes bottom and top becomes left, so a
    // notch at the top ends up on the left.
    insets = {insets.right, insets.bottom, insets.left, insets.top};
  }
  const std::uint32_t fw = frame_rgba->width, fh = frame_rgba->height;
  auto fitted = TRY(fit_into(shot.image, screen.width, screen.height, slot, config, insets.top));
  RgbaImage device = transparent_image(fw, fh);
  // The extra conditions stop at the frame's edges, which keeps the mask index in range if the
  // screen rectangle reaches beyond them.
  for (std::uint32_t y = 0; y < screen.height && screen.y + y < fh; ++y) {
    for (std::uint32_t x = 0; x < screen.width && screen.x + x < fw; ++x) {
      const std::size_t i = static_cast<std::size_t>(screen.y + y) * fw + screen.x + x;
      const std::uint32_t m = (*mask)[i];
      if (m == 0) continue;
      const std::uint8_t* s = &fitted.pixels[(static_cast<std::size_t>(y) * fitted.width + x) * 4];
      std::uint8_t* d = &device.pixels[i * 4];
      d[0] = s[0], d[1] = s[1], d[2] = s[2];
      // Multiplies the two alphas and divides by 255 with rounding, in integers. For 128 and 128
      // it gives 64, for 255 and 255 it gives 255; the largest product still fits 32 bits.
      d[3] = static_cast<std::uint8_t>(((s[3] * m + 127) * 32897u) >> 23);
    }
  }
  // The frame goes over the screenshot, so its opaque parts cover the screen's borders.
  blend_over(device, *frame_rgba, 0, 0);
  const Placement p = place_device(fw, fh, canvas.width, canvas.height, slot.settings);
  const double angle = clamp_angle(slot.settings.rotation_deg);
  // The shadow uses the outline, in which enclosed transparent areas count as solid, and is drawn
  // before the device so that the device covers it.
  draw_mask_shadow(canvas, *outline, fw, fh, p.x, p.y, p.width, p.height, config.shadow, angle);
  return draw_device(canvas, device, p, angle);
}

Status draw_procedural(RgbaImage& canvas, const ProceduralDevice& sel, const Screenshot& shot, const EffectiveSlot& slot,
                       const MockupConfig& config) {
  // The minimum of 1 protects the division by `sw` below.
  const std::uint32_t sw = std::max(shot.image.width, 1u), sh = shot.image.height;
  const std::uint32_t bar = shell_bar_height(sel.shell, sw);
  const Placement p = place_device(sw, sh + bar, canvas.width, canvas.height, slot.settings);
  const double angle = clamp_angle(slot.settings.rotation_deg);
  // The bar is measured at screenshot scale and then scaled with the device. For sw = 1000,
  // p.width = 500 and a bar of 40, v is 0.5 and bh is 20; a placement 420 high leaves 400 rows of
  // content.
  const double v = static_cast<double>(p.width) / sw;
  const auto bh = static_cast<std::uint32_t>(std::max<std::int64_t>(round_half_away(v * bar), 0));
  const std::uint32_t content_h = std::max<std::int64_t>(std::int64_t(p.height) - bh, 1);
  const double W = canvas.width, H = canvas.height;
  if (sel.shell == BrowserShellVariant::CardPlain) {
    RgbaImage card = TRY(resize_rgba(shot.image, std::nullopt, p.width, content_h));
    // The card's radius follows the canvas's longer side, with 1920 as the unit: 24 on a
    // 3840-pixel canvas becomes 48. It is capped at half the card's shorter side.
    const double radius =
        std::min(std::clamp<double>(sel.corner_radius, 0, 48) * std::max(W, H) / 1920.0, std::min(p.width, content_h) / 2.0);
    if (radius > 0.01 || sel.show_border) corner_and_border_pass(card, sel.shell, radius, sel.show_border);
    bool translucent = false;
    // Looks at the alpha bytes of the original screenshot and stops at the first one below 250.
    // Such a picture casts a shadow in its own shape, others that of a rounded rectangle.
    for (std::size_t i = 3; i < shot.image.pixels.size() && !translucent; i += 4) translucent = shot.image.pixels[i] < 250;
    if (translucent) {
      std::vector<std::uint8_t> alpha(static_cast<std::size_t>(card.width) * card.height);
      for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = card.pixels[i * 4 + 3];
      draw_mask_shadow(canvas, alpha, card.width, card.height, p.x, p.y, p.width, p.height, config.shadow, angle);
    } else {
      draw_rect_shadow(canvas, p.x, p.y, p.width, p.height, config.shadow, radius, angle);
    }
    return draw_device(canvas, card, p, angle);
  }
  RgbaImage device = RgbaImage::uninitialised(p.width, p.height);
  const Rgb8 base = shell_base_colour(sel.shell);
  // The opaque base colour shows through wherever the fitted screenshot is transparent.
  for (std::size_t i = 0; i < device.pixels.size(); i += 4)
    device.pixels[i] = base.r, device.pixels[i + 1] = base.g, device.pixels[i + 2] = base.b, device.pixels[i + 3] = 255;
  auto fitted = TRY(fit_into(shot.image, p.width, content_h, slot, config, 0));
  blend_over(device, fitted, 0, bh);
  if (bh > 0) draw_shell_bar(device, sel, bh);
  // Here the radius follows the device's scale, not the canvas: 12 at v = 0.5 becomes 6, with 64
  // as the upper limit.
  const double radius = std::clamp<double>(v * sel.corner_radius, 0, 64);
  // Runs after the bar and the content are in place, so it works on the finished window.
  corner_and_border_pass(device, sel.shell, radius, sel.show_border);
  draw_rect_shadow(canvas, p.x, p.y, p.width, p.height, config.shadow, radius, angle);
  // The device image is already at its drawn size.
  if (std::abs(angle) < 0.001) blend_over(canvas, device, p.x, p.y);
  else draw_rotated(canvas, device, p.x + p.width / 2.0, p.y + p.height / 2.0, angle);
  return {};
}

}  // namespace

std::vector<EffectiveSlot> scene_slots(const std::string& input, const MockupConfig& config,
                                       const std::optional<std::vector<MockupRenderSlot>>& slots) {
  std::vector<EffectiveSlot> out;
  // An empty list counts as no list, and the scene falls back to the single device of the config.
  if (slots && !slots->empty()) {
    for (const auto& s : *slots) out.push_back({s.input, s.device, static_cast<const DeviceSettings&>(s), s.z_index});
  } else {
    out.push_back({input, config.device, static_cast<const DeviceSettings&>(config), 0});
  }
  // Slots with equal z-index keep their given order, so the later one lies on top. Indices 1, 0, 1
  // are drawn as second, first, third.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.z_index < b.z_index; });
  return out;
}

Result<RenderedMockup> render_scene_from_inputs(MockupManager& manager, const std::string& input,
                                                const MockupConfig& config,
                                                const std::optional<std::vector<MockupRenderSlot>>& slots,
                                                const ResolvedAssets& assets) {
  const auto order = scene_slots(input, config, slots);
  const CanvasSize size = canvas_size(config.canvas_preset, config.export_scale);
  RenderedMockup result;
  // Taken before the canvas exists; the screenshots' decodes on this thread then count inside it.
  result.work = WorkLimiter::global().acquire(image_work_bytes(size.width, size.height));
  result.image = TRY(paint_background(size.width, size.height, config.background));
  // Keyed by path, so several slots showing the same file share one decode.
  std::map<std::string, Screenshot> shots;
  bool have_reference = false;
  for (const auto& slot : order) {
    // An empty or blank path fails the whole scene, even if lower slots have already been drawn.
    if (slot.input.find_first_not_of(" \t\r\n\f\v") == std::string::npos)
      return fail("All device slots must have a screenshot before exporting");
    auto it = shots.find(slot.input);
    if (it == shots.end()) {
      auto bytes = read_user_file(slot.input);
      if (!bytes) return fail("cannot read {}: {}", slot.input, bytes.error());
      auto decoded = TRY(imaging::decode_image_bytes(*bytes, false));
      Screenshot shot{std::move(decoded.rgba), bytes->size(), decoded.props.format};
      // The reported size and format come from the main input if a slot uses it, otherwise from
      // the first screenshot decoded, which is the lowest in z-order.
      if (!have_reference || slot.input == input) {
        result.bytes_in = shot.bytes;
        result.source_format = shot.format;
        have_reference = true;
      }
      it = shots.emplace(slot.input, std::move(shot)).first;
    }
    if (const auto* raster = std::get_if<RasterDevice>(&slot.device)) {
      TRY(draw_raster(result.image, manager, *raster, assets, it->second, slot, config));
    } else {
      TRY(draw_procedural(result.image, std::get<ProceduralDevice>(slot.device), it->second, slot, config));
    }
  }
  return result;
}

}  // namespace velmora::mockup
