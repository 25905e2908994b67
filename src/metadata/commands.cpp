/*
 * Offers inspecting and cleaning as commands, for one file or for a list. The single forms call
 * inspect_file or clean_file directly and take no slot, so the cancel commands do not reach them.
 * The list forms go through run_batch, which builds an item for a request, emits finished items as
 * progress events and returns the items. A file that fails puts its error into its own item
 * instead of failing the batch. Inspecting and cleaning have separate slots, so cancelling one
 * leaves the other alone.
 */
#include "metadata/commands.h"

#include "app/app.h"
#include "app/command_table.h"
#include "core/batch.h"
#include "core/cancel.h"
#include "metadata/clean.h"
#include "metadata/inspect.h"
#include "metadata/manager.h"

namespace velmora::metadata::commands {

namespace {

// An upper limit only: the worker count comes from half the CPUs, capped at this.
constexpr std::size_t kMaxWorkers = 4;

// Shared by both list commands: `work` does the job and stores a result or an error, while `name`
// fills in what identifies the request.
template <class Request, class Item>
std::vector<Item> run_batch(App& app, FileBatchSlot& slot, std::string_view event, const std::vector<Request>& requests,
                            std::function<void(const Request&, Item&)> work,
                            std::function<void(const Request&, Item&)> name) {
  // Registered before any work starts, so a cancel at any moment reaches this batch.
  const auto run = slot.begin();
  const std::size_t total = requests.size();
  // Named before the work starts, so an item that ends in an error still tells which file it
  // belongs to. The lambdas capture locals by reference, so they must not outlive this call.
  BatchFunctions<Request, Item> fns{[&](std::size_t index, const Request& r) {
                                      Item item;
                                      item.index = index;
                                      item.total = total;
                                      name(r, item);
                                      work(r, item);
                                      return item;
                                    },
                                    [&](std::size_t index, const Request& r) {
                                      // A cancelled request still gets an item with its index and
                                      // name, but `work` is not run for it.
                                      Item item;
                                      item.index = index;
                                      item.total = total;
                                      name(r, item);
                                      item.cancelled = true;
                                      return item;
                                    },
                                    [&](const Item& item) { app.emit(event, to_json(item)); }};
  return run_bounded_batch_cancellable<Request, Item>(requests, half_cpus_capped(kMaxWorkers), run.flag(), fns);
}

}  // namespace

Result<ExifInspectReport> exif_inspect_image(Call&, const InspectImageArgs& args) { return inspect_file(args.path); }

Result<std::vector<ExifInspectBatchItem>> exif_inspect_images(Call& call, const InspectImagesArgs& args) {
  return run_batch<PathString, ExifInspectBatchItem>(
      call.app(), call.app().manager<MetadataManager>().inspect, kInspectProgressEvent, args.paths,
      [](const PathString& path, ExifInspectBatchItem& item) {
        // Exactly one of `report` and `error` is set here, and the command itself still succeeds.
        auto report = inspect_file(path);
        if (report) item.report = std::move(*report);
        else item.error = std::move(report).error();
      },
      [](const PathString& path, ExifInspectBatchItem& item) { item.path = path; });
}

// Signals the slot that exif_inspect_images registers its batch in and passes on the slot's
// answer.
Result<bool> cancel_exif_inspect(Call& call, const NoArgs&) {
  return call.app().manager<MetadataManager>().inspect.cancel();
}

Result<ExifCleanOutcome> exif_clean_image(Call&, const CleanImageArgs& args) { return clean_file(args.request); }

// Requests of one list may run side by side, each through the whole clean flow, so one that fails
// does not undo files already written.
Result<std::vector<ExifCleanBatchItem>> exif_clean_images(Call& call, const CleanImagesArgs& args) {
  return run_batch<ExifCleanRequest, ExifCleanBatchItem>(
      call.app(), call.app().manager<MetadataManager>().clean, kCleanProgressEvent, args.requests,
      [](const ExifCleanRequest& request, ExifCleanBatchItem& item) {
        auto outcome = clean_file(request);
        if (outcome) item.outcome = std::move(*outcome);
        else item.error = std::move(outcome).error();
      },
      [](const ExifCleanRequest& request, ExifCleanBatchItem& item) { item.input = request.input; });
}

// Acts on the clean slot only; a running inspection goes on.
Result<bool> cancel_exif_clean(Call& call, const NoArgs&) {
  return call.app().manager<MetadataManager>().clean.cancel();
}

// The dispatcher's bodies of the commands above (app/command_list.h lists every command).
VELMORA_BIND_COMMAND(exif_inspect_image)
VELMORA_BIND_COMMAND(exif_inspect_images)
VELMORA_BIND_COMMAND(cancel_exif_inspect)
VELMORA_BIND_COMMAND(exif_clean_image)
VELMORA_BIND_COMMAND(exif_clean_images)
VELMORA_BIND_COMMAND(cancel_exif_clean)

}  // namespace velmora::metadata::commands
