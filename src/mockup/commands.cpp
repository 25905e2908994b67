#include "mockup/commands.h"

#include <system_error>

#include "app/app.h"
#include "app/shell_commands.h"
#include "core/blocking.h"
#include "core/text.h"
#include "mockup/assets.h"
#include "mockup/catalog.h"
#include "mockup/export.h"
#include "mockup/sync.h"
#include "platform/process.h"

namespace velmora::mockup::commands {

namespace {

constexpr const char* kCatalogUpdatedEvent = "velmora://mockup-catalog-updated";

Result<ResolvedAssets> prepare(Call& call, const MockupConfig& config,
                               const std::optional<std::vector<MockupRenderSlot>>& slots) {
  const auto selections = request_selections(config, slots);
  // Procedural shells need no files and no manifest.
  const bool any_raster = std::any_of(selections.begin(), selections.end(),
                                      [](const auto& s) { return std::holds_alternative<RasterDevice>(s); });
  if (!any_raster) return ResolvedAssets{};
  const auto dir = TRY(resolve_device_frames_dir(call.app()));
  return ensure_slot_assets(dir, call.app().manager<MockupManager>(), selections);
}

}  // namespace

Result<OJson> mockup_get_catalog(Call& call, const NoArgs&) {
  const auto dir = TRY(resolve_device_frames_dir(call.app()));
  return json::write(TRY(build_catalog_response(dir)));
}

Result<OJson> mockup_sync_catalog(Call& call, const SyncArgs& args) {
  App& app = call.app();
  const auto dir = TRY(resolve_device_frames_dir(app));
  auto response = TRY(sync_catalog(dir, app.manager<MockupManager>(), args.force.value_or(false),
                                   [&app](const MockupCatalogUpdated& event) { app.emit(kCatalogUpdatedEvent, json::write(event)); }));
  return json::write(response);
}

Result<OJson> mockup_ensure_device_assets(Call& call, const EnsureAssetsArgs& args) {
  const auto dir = TRY(resolve_device_frames_dir(call.app()));
  return json::write(TRY(download_missing_assets(dir, call.app().manager<MockupManager>(), args.device_id,
                                                 args.variant_id, args.include_thumb_only.value_or(false))));
}

Result<OJson> mockup_clear_cache(Call& call, const ClearCacheArgs& args) {
  const auto dir = TRY(resolve_device_frames_dir(call.app()));
  return json::write(TRY(clear_cache(dir, call.app().manager<MockupManager>(), args.unused_only.value_or(false))));
}

Result<OJson> mockup_open_cache_dir(Call& call, const NoArgs&) {
  const auto dir = TRY(resolve_device_frames_dir(call.app()));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail("cannot create device-frames directory: {}", ec.message());
  const std::string text = text::to_valid_utf8(dir.string());
  auto run = platform::run_program({"xdg-open", text}, {.capture_output = false, .stdin_text = std::nullopt});
  if (!run) return fail("cannot open Finder: {}", run.error());
  if (!run->succeeded()) return fail("Finder could not open {}", text);
  return OJson(text);
}

Result<OJson> mockup_export(Call& call, const ExportArgs& args) {
  const auto assets = TRY(prepare(call, args.request.config, args.request.slots));
  auto& manager = call.app().manager<MockupManager>();
  auto done = spawn_blocking<Result<MockupExportResult>>(call.app().runtime(), [&manager, &args, &assets] {
    return export_mockup_file(manager, args.request, assets);
  });
  auto result = done.get();
  if (!result) return fail(std::move(result).error());
  return json::write(TRY(std::move(*result)));
}

Result<OJson> mockup_copy(Call& call, const CopyArgs& args) {
  App& app = call.app();
  const auto assets = TRY(prepare(call, args.request.config, args.request.slots));
  auto cache = app.dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  const auto clipboard_dir = *cache / "mockup-clipboard";
  auto& manager = app.manager<MockupManager>();
  auto done = spawn_blocking<Result<std::filesystem::path>>(app.runtime(), [&] {
    return render_for_clipboard(manager, clipboard_dir, args.request, assets);
  });
  auto result = done.get();
  if (!result) return fail(std::move(result).error());
  const auto path = TRY(std::move(*result));
  const Status copied = shell::copy_image(app, path.string());
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  if (!copied) return fail(copied.error());
  return OJson(nullptr);
}

}  // namespace velmora::mockup::commands
