/*
 * Holds the mockup requests as plain records and, in the second namespace, the tables that tie
 * their members to JSON keys. An export or copy command wraps one request, which carries an input
 * path, a scene configuration and optionally a list of slots. Configuration and slot derive from
 * the same settings base, so scenes with one device and with several share the same per-device
 * keys. Member initialisers hold the defaults and the tables mark which keys are required, so a
 * new member that is to be read needs a table entry too.
 */
#pragma once
// The mockup render requests: the scene configuration, its slots, the device selection, the
// background and shadow records and their enumerations, read with the reader kit's rules.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json_read.h"
#include "core/json_write.h"
#include "imaging/output_format.h"
#include "mockup/record.h"

namespace velmora::mockup {

enum class MockupScreenFit : std::uint8_t { Cover, Contain, Window, Stretch };
enum class MockupScreenBgSource : std::uint8_t { MatchCanvas, Custom };
enum class MockupBackgroundMode : std::uint8_t { Transparent, Solid, Gradient, Image };
enum class MockupShadowPreset : std::uint8_t { None, Soft, Floating, Dramatic };
enum class BrowserShellVariant : std::uint8_t {
  SafariLight, SafariDark, ChromeLight, ChromeDark, MinimalLight, MinimalDark, CardPlain
};
// canvas_size indexes its size table with these values and the name table further down follows the
// same order. A new preset needs an entry at the same position in both, or canvas_size reads past
// its table.
enum class MockupCanvasPreset : std::uint8_t { R16x9, R9x16, R3x2, R2x3, R4x3, R3x4, R5x4, R4x5, R1x1 };

struct RasterDevice {
  std::string device_id;
  std::string variant_id;
  bool rotated = false;
};

struct ProceduralDevice {
  BrowserShellVariant shell = BrowserShellVariant::SafariLight;
  // Trimmed before drawing, so a text of blanks counts as empty; the Safari shells then show a
  // placeholder stroke, the others leave the place bare.
  std::string address_bar_text;
  // In device pixels. corner_and_border_pass raises negative values to 0 and caps the radius at
  // half of each side, and at 64 for shells other than CardPlain.
  float corner_radius = 12;
  bool show_border = true;
};

using MockupDeviceSelection = std::variant<RasterDevice, ProceduralDevice>;

// kWindowShadow fills this record by position, so the member order must not change. Both ratios
// are fractions of the longer side of whatever casts the shadow: with the defaults a side of 1000
// pixels gives a blur of 45 and a downward offset of 25. resolve_shadow scales and clamps the
// three numbers by preset.
struct MockupShadowConfig {
  MockupShadowPreset preset = MockupShadowPreset::Soft;
  float opacity = 0.26f;
  float blur_ratio = 0.045f;
  float offset_y_ratio = 0.025f;
};

// These initialisers name no preset; default_canvas_background and default_screen_background start
// from them and then set one. The default mode is Gradient, which is what keeps the built-in
// screen backdrop from being transparent.
struct MockupBackgroundConfig {
  MockupBackgroundMode mode = MockupBackgroundMode::Gradient;
  std::optional<std::string> preset_id;
  std::string solid_color = "#E5E7EB";
  std::string gradient_from = "#E2E8F0";
  std::string gradient_to = "#F8FAFC";
  float gradient_angle_deg = 135;
  std::optional<PathString> image_path;
  float image_blur = 0;
};

// The canvas default when `background` is absent altogether.
MockupBackgroundConfig default_canvas_background();
// The built-in screen backdrop of window fit.
MockupBackgroundConfig default_screen_background();

// The keys every device carries, in a one-device config and in each slot.
struct DeviceSettings {
  MockupScreenFit screen_fit = MockupScreenFit::Cover;
  // Used by contain fit only. Besides a hex colour it accepts "auto" in any letter case, which
  // takes the average colour of the screenshot's border; text that cannot be parsed gives black.
  std::string contain_fill_color = "#000000";
  // From -1 to 1, clamped on use: -1 shows the left end, 0 the middle, 1 the right end. In cover
  // fit it moves the crop over the screenshot, in window fit it moves the window over the screen.
  float screen_pan_x = 0;
  float screen_pan_y = 0;
  // Share of the largest window that fits the screen, clamped to 0.4 to 1.
  float screen_window_scale = 0.86f;
  // Keeps the window below the screen's top inset, though at most a quarter of the screen height
  // is given up for it.
  bool screen_avoid_notch = true;
  // Clamped to 0 to 24 and measured for a screen whose longer side is 1920, so 12 becomes 6 pixels
  // on a screen 960 long.
  float screen_window_radius = 12;
  bool screen_window_shadow = true;
  // A transparent canvas cannot be matched; screen_background is tried next, and the built-in
  // backdrop if that is transparent as well.
  MockupScreenBgSource screen_bg_source = MockupScreenBgSource::MatchCanvas;
  MockupBackgroundConfig screen_background = default_screen_background();
  // Share of the largest size that fits the canvas with the ratio kept, clamped to 0.4 to 1.3.
  // Above 1 the device overruns the canvas on at least one axis.
  float device_scale = 0.8f;
  // Shift of the device's centre from the canvas centre as a fraction of the canvas width, clamped
  // to 0.6 either way: 0.25 on a canvas 1920 wide is 480 pixels to the right.
  float offset_x = 0;
  float offset_y = 0;
  float rotation_deg = 0;
};

struct MockupConfig : DeviceSettings {
  // A default-constructed selection is a RasterDevice with empty ids, the first alternative of the
  // variant, which names no device; hence the key is required.
  MockupDeviceSelection device;
  MockupCanvasPreset canvas_preset = MockupCanvasPreset::R4x3;
  // Values of 0 and 1 both mean the plain size, and anything above 2 gives no more than 2 does: a
  // 4:3 canvas ends at 3840 by 2880.
  std::uint8_t export_scale = 1;
  MockupBackgroundConfig background = default_canvas_background();
  MockupShadowConfig shadow;
};

struct MockupRenderSlot : DeviceSettings {
  PathString input;
  MockupDeviceSelection device;
  std::int32_t z_index = 0;
};

struct MockupExportRequest {
  PathString input;
  PathString output;
  bool overwrite = false;
  MockupConfig config;
  std::optional<std::vector<MockupRenderSlot>> slots;
  // The initialiser serves only records built in code, as the table below makes the format a
  // required key.
  imaging::OutputFormat format = imaging::OutputFormat::Png;
  std::uint8_t quality = 92;
};

struct MockupCopyRequest {
  PathString input;
  MockupConfig config;
  std::optional<std::vector<MockupRenderSlot>> slots;
};

struct CanvasSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The preset's size, both sides doubled when the scale is 2 or more.
CanvasSize canvas_size(MockupCanvasPreset preset, std::uint8_t export_scale);

// Arguments of the commands.
struct SyncArgs {
  // The optional keeps an absent key apart from an explicit false.
  std::optional<bool> force;
};
struct EnsureAssetsArgs {
  std::string device_id;
  std::string variant_id;
  std::optional<bool> include_thumb_only;
};
struct ClearCacheArgs {
  std::optional<bool> unused_only;
};
struct ExportArgs {
  MockupExportRequest request;
};
struct CopyArgs {
  MockupCopyRequest request;
};

}  // namespace velmora::mockup

namespace velmora::json {

// The names in this and the following tables pair with the enumerators by position, so reordering
// an enumeration without its table would change what existing requests mean.
template <>
struct EnumNames<mockup::MockupScreenFit> {
  static constexpr std::array<std::string_view, 4> names{"cover", "contain", "window", "stretch"};
};
template <>
struct EnumNames<mockup::MockupScreenBgSource> {
  static constexpr std::array<std::string_view, 2> names{"matchCanvas", "custom"};
};
template <>
struct EnumNames<mockup::MockupBackgroundMode> {
  static constexpr std::array<std::string_view, 4> names{"transparent", "solid", "gradient", "image"};
};
template <>
struct EnumNames<mockup::MockupShadowPreset> {
  static constexpr std::array<std::string_view, 4> names{"none", "soft", "floating", "dramatic"};
};
template <>
struct EnumNames<mockup::BrowserShellVariant> {
  static constexpr std::array<std::string_view, 7> names{"safari-light",  "safari-dark",  "chrome-light", "chrome-dark",
                                                         "minimal-light", "minimal-dark", "card-plain"};
};
template <>
struct EnumNames<mockup::MockupCanvasPreset> {
  static constexpr std::array<std::string_view, 9> names{"16:9", "9:16", "3:2", "2:3", "4:3",
                                                         "3:4",  "5:4",  "4:5", "1:1"};
};
// The names follow the order of the variant's alternatives. The tag sits among the device's own
// keys, as in an object with "kind" set to "raster" beside "deviceId" and "variantId".
template <>
struct Tagged<mockup::MockupDeviceSelection> {
  static constexpr std::string_view tag = "kind";
  static constexpr std::string_view expecting = "internally tagged enum MockupDeviceSelection";
  static constexpr std::array<std::string_view, 2> names{"raster", "procedural"};
};

// A per-device key of a config or slot, declared on their shared base.
template <class T, class M, class B>
constexpr Field<T, M> dev(std::string_view key, M B::*member) {
  // Naming an inherited member through the derived type still yields a pointer to a member of the
  // base, so M cannot be matched to T directly. The cast to the derived class is valid because
  // DeviceSettings is a plain, non-virtual base of both records.
  return {key, static_cast<M T::*>(member), false, false};
}

VELMORA_RECORD(RasterDevice, "struct variant MockupDeviceSelection::Raster", req("deviceId", &S::device_id),
               req("variantId", &S::variant_id), opt("rotated", &S::rotated));
VELMORA_RECORD(ProceduralDevice, "struct variant MockupDeviceSelection::Procedural", req("shell", &S::shell),
               opt("addressBarText", &S::address_bar_text), opt("cornerRadius", &S::corner_radius),
               opt("showBorder", &S::show_border));
VELMORA_RECORD(MockupShadowConfig, "struct MockupShadowConfig", opt("preset", &S::preset),
               opt("opacity", &S::opacity), opt("blurRatio", &S::blur_ratio),
               opt("offsetYRatio", &S::offset_y_ratio));
VELMORA_RECORD(MockupBackgroundConfig, "struct MockupBackgroundConfig", opt("mode", &S::mode),
               opt("presetId", &S::preset_id), opt("solidColor", &S::solid_color),
               opt("gradientFrom", &S::gradient_from), opt("gradientTo", &S::gradient_to),
               opt("gradientAngleDeg", &S::gradient_angle_deg), opt("imagePath", &S::image_path),
               opt("imageBlur", &S::image_blur));
VELMORA_RECORD(MockupConfig, "struct MockupConfig", req("device", &S::device), dev<S>("screenFit", &S::screen_fit),
               dev<S>("containFillColor", &S::contain_fill_color), dev<S>("screenPanX", &S::screen_pan_x),
               dev<S>("screenPanY", &S::screen_pan_y), dev<S>("screenWindowScale", &S::screen_window_scale),
               dev<S>("screenAvoidNotch", &S::screen_avoid_notch), dev<S>("screenWindowRadius", &S::screen_window_radius),
               dev<S>("screenWindowShadow", &S::screen_window_shadow), dev<S>("screenBgSource", &S::screen_bg_source),
               dev<S>("screenBackground", &S::screen_background), opt("canvasPreset", &S::canvas_preset),
               opt("exportScale", &S::export_scale), dev<S>("deviceScale", &S::device_scale),
               dev<S>("offsetX", &S::offset_x), dev<S>("offsetY", &S::offset_y), dev<S>("rotationDeg", &S::rotation_deg),
               opt("background", &S::background), opt("shadow", &S::shadow));
// Repeats the per-device keys of the MockupConfig table, at the slot's own level and not in a
// nested object. A new member of DeviceSettings needs a dev entry in both tables.
VELMORA_RECORD(MockupRenderSlot, "struct MockupRenderSlot", req("input", &S::input), req("device", &S::device),
               dev<S>("screenFit", &S::screen_fit), dev<S>("containFillColor", &S::contain_fill_color),
               dev<S>("screenPanX", &S::screen_pan_x), dev<S>("screenPanY", &S::screen_pan_y),
               dev<S>("screenWindowScale", &S::screen_window_scale), dev<S>("screenAvoidNotch", &S::screen_avoid_notch),
               dev<S>("screenWindowRadius", &S::screen_window_radius),
               dev<S>("screenWindowShadow", &S::screen_window_shadow), dev<S>("screenBgSource", &S::screen_bg_source),
               dev<S>("screenBackground", &S::screen_background), dev<S>("deviceScale", &S::device_scale),
               dev<S>("offsetX", &S::offset_x), dev<S>("offsetY", &S::offset_y), dev<S>("rotationDeg", &S::rotation_deg),
               opt("zIndex", &S::z_index));
VELMORA_RECORD(MockupExportRequest, "struct MockupExportRequest", req("input", &S::input),
               req("output", &S::output), opt("overwrite", &S::overwrite), req("config", &S::config),
               opt("slots", &S::slots), req("format", &S::format), opt("quality", &S::quality));
VELMORA_RECORD(MockupCopyRequest, "struct MockupCopyRequest", req("input", &S::input), req("config", &S::config),
               opt("slots", &S::slots));
VELMORA_RECORD(SyncArgs, "struct SyncArgs", opt("force", &S::force));
VELMORA_RECORD(EnsureAssetsArgs, "struct EnsureAssetsArgs", req("deviceId", &S::device_id),
               req("variantId", &S::variant_id), opt("includeThumbOnly", &S::include_thumb_only));
VELMORA_RECORD(ClearCacheArgs, "struct ClearCacheArgs", opt("unusedOnly", &S::unused_only));
VELMORA_RECORD(ExportArgs, "struct ExportArgs", req("request", &S::request));
VELMORA_RECORD(CopyArgs, "struct CopyArgs", req("request", &S::request));

}  // namespace velmora::json
