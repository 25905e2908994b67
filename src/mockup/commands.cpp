/*
 * Connects the interface's mockup commands to the catalog, sync, asset and export code. The
 * catalog and cache commands resolve the device-frames folder and pass it on, together with the
 * shared MockupManager where one is needed. Export and copy first get the device assets ready
 * through prepare, then hand the rendering to spawn_blocking and wait for its answer. Optional
 * flags that the caller leaves out count as false.
 */
#include "mockup/commands.h"

#include <system_error>

#include "app/app.h"
#include "app/command_table.h"
#include "app/shell_commands.h"
#include "core/blocking.h"
#include "core/text.h"
#include "mockup/assets.h"
#include "mockup/catalog.h"
#include "mockup/export.h"
#include "mockup/sync.h"
#include "platform/open_folder.h"

namespace velmora::mockup::commands {

namespace {

constexpr const char* kCatalogUpdatedEvent = "velmora://mockup-catalog-updated";

// Collects the devices the request will draw and fetches files only if at least one is a
// RasterDevice. Otherwise it returns empty assets without resolving the data folder, so such a
// mockup does not depend on that folder or on the catalog.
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

Result<MockupCatalog> mockup_get_catalog(Call& call, const NoArgs&) {
  const auto dir = TRY(resolve_device_frames_dir(call.app()));
  return build_catalog_response(dir);
}

Result<MockupSyncResponse> mockup_sync_catalog(Call& call, const SyncArgs& args) {
  App& app = call.app();
  const auto dir = TRY(resolve_device_frames_dir(app));
  // The sync code gets a callback in place of the App, so it can announce an updated catalog
  // without knowing how events are emitted.
  return sync_catalog(
      dir, app.manager<MockupManager>(), args.force.value_or(false),
      [&app](const MockupCatalogUpdated& event) { app.emit(kCatalogUpdatedEvent, json::write(event)); });
}

Result<MockupAssetPaths> mockup_ensure_device_assets(Call& call, const EnsureAssetsArgs& args) {
  const auto dir = TRY(resolve_device_frames_dir(call.app()));
  return download_missing_assets(dir, call.app().manager<MockupManager>(), args.device_id, args.variant_id,
                                 args.include_thumb_only.value_or(false));
}

Result<MockupCacheClearResult> mockup_clear_cache(Call& call, const ClearCacheArgs& args) {
  const auto dir = TRY(resolve_device_frames_dir(call.app()));
  return clear_cache(dir, call.app().manager<MockupManager>(), args.unused_only.value_or(false));
}

Result<std::string> mockup_open_cache_dir(Call& call, const NoArgs&) {
  return platform::open_folder(TRY(resolve_device_frames_dir(call.app())), "device-frames");
}

Result<MockupExportResult> mockup_export(Call& call, const ExportArgs& args) {
  const auto assets = TRY(prepare(call, args.request.config, args.request.slots));
  auto& manager = call.app().manager<MockupManager>();
  // The job captures the manager, arguments and assets by reference. This holds because get()
  // below waits for the result before these locals go out of scope; returning earlier would leave
  // the job with dangling references.
  auto done = spawn_blocking<Result<MockupExportResult>>(
      call.app().runtime(), [&manager, &args, &assets] { return export_mockup_file(manager, args.request, assets); });
  auto result = done.get();
  // There are two Results here: the outer one tells whether the job ran, the inner one carries the
  // outcome of the export itself.
  if (!result) return fail(std::move(result).error());
  return std::move(*result);
}

Result<std::nullptr_t> mockup_copy(Call& call, const CopyArgs& args) {
  App& app = call.app();
  const auto assets = TRY(prepare(call, args.request.config, args.request.slots));
  // The cache folder is resolved before rendering, so a failure here costs no render.
  auto cache = app.dirs().cache_dir();
  if (!cache) return fail("cannot resolve app cache dir: {}", cache.error());
  auto& manager = app.manager<MockupManager>();
  auto done = spawn_blocking<Result<imaging::Bytes>>(
      app.runtime(), [&] { return render_for_clipboard(manager, args.request, assets); });
  auto result = done.get();
  if (!result) return fail(std::move(result).error());
  const auto png = TRY(std::move(*result));
  // clipboard_file_name is passed as a function, not as a finished name, leaving it to
  // copy_picture to ask for one.
  TRY(shell::copy_picture(app, *cache / "mockup-clipboard", "cannot create clipboard temp dir", clipboard_file_name,
                          png));
  return nullptr;
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(mockup_get_catalog)
VELMORA_BIND_COMMAND(mockup_sync_catalog)
VELMORA_BIND_COMMAND(mockup_ensure_device_assets)
VELMORA_BIND_COMMAND(mockup_clear_cache)
VELMORA_BIND_COMMAND(mockup_open_cache_dir)
VELMORA_BIND_COMMAND(mockup_export)
VELMORA_BIND_COMMAND(mockup_copy)

}  // namespace velmora::mockup::commands
