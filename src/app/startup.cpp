/*
 * Brings the application up in two stages. start_application builds the context on a separate
 * thread, moves it into an App and registers the managers in that App's state; setup_app then
 * works on the finished App to install the menu, prepare the main window and start maintenance.
 * Failures detected here are not returned to the caller but go to fatal, which ends the process.
 */
#include "app/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "app/maintenance.h"
#include "app/menu.h"
#include "app/theme.h"
#include "compress/manager.h"
#include "convert/manager.h"
#include "cutout/manager.h"
#include "eraser/manager.h"
#include "gif/manager.h"
#include "metadata/manager.h"
#include "mockup/manager.h"
#include "models/manager.h"
#include "models/model_caches.h"
#include "mosaic/manager.h"
#include "outline/manager.h"
#include "pipeline/manager.h"
#include "removebg/manager.h"
#include "rename/manager.h"
#include "resize/manager.h"
#include "rotate/manager.h"
#include "split/manager.h"
#include "subject/manager.h"
#include "upscale/manager.h"
#include "vectorize/manager.h"
#include "watermark/manager.h"
#include "whitebg/manager.h"

namespace velmora {

void fatal(std::string_view message) {
  // A string_view need not end in a null byte, so the precision bounds what is printed.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  // _Exit runs no destructors and no atexit handlers, and need not flush streams, which is why
  // stderr is flushed first.
  std::_Exit(kConfigPanicExitStatus);
}

void register_managers(StateRegistry& state) {
  // The type cannot be deduced from an argument, so each call below names it through the explicit
  // operator() form.
  auto add = [&]<class T>() {
    if (!state.manage<T>()) fatal("state for this type is already being managed");
  };
  add.template operator()<compress::CompressManager>();
  add.template operator()<convert::ConvertManager>();
  add.template operator()<resize::ResizeManager>();
  add.template operator()<rotate::RotateManager>();
  add.template operator()<watermark::WatermarkManager>();
  add.template operator()<split::SplitManager>();
  add.template operator()<metadata::MetadataManager>();
  add.template operator()<subject::SubjectDetectManager>();
  add.template operator()<models::ModelManager>();
  add.template operator()<upscale::UpscaleManager>();
  add.template operator()<removebg::RemoveBgManager>();
  add.template operator()<cutout::CutoutManager>();
  add.template operator()<eraser::EraserManager>();
  add.template operator()<mosaic::FaceMosaicManager>();
  add.template operator()<vectorize::VectorizeManager>();
  add.template operator()<gif::GifManager>();
  add.template operator()<rename::RenameManager>();
  add.template operator()<whitebg::WhiteBgManager>();
  add.template operator()<outline::OutlineManager>();
  add.template operator()<mockup::MockupManager>();
  add.template operator()<pipeline::PipelineManager>();
  // Has to be registered before the lookup below, which finds the registry by its type.
  add.template operator()<models::ModelCacheRegistry>();

  // The managers holding model sessions or caches, in the order model deletion and idle eviction
  // visit them.
  auto& caches = state.get<models::ModelCacheRegistry>();
  // This order is separate from the registration order: SubjectDetectManager is registered before
  // UpscaleManager, yet comes seventh here, after OutlineManager.
  caches.add(state.get<upscale::UpscaleManager>());
  caches.add(state.get<removebg::RemoveBgManager>());
  caches.add(state.get<cutout::CutoutManager>());
  caches.add(state.get<eraser::EraserManager>());
  caches.add(state.get<whitebg::WhiteBgManager>());
  caches.add(state.get<outline::OutlineManager>());
  caches.add(state.get<subject::SubjectDetectManager>());
  caches.add(state.get<mosaic::FaceMosaicManager>());
}

namespace {

// Shared between the starting thread and the builder thread without a lock: the builder fills
// context or failure, and the starter reads them only after joining. The job and the function
// behind build must outlive the thread.
struct ConfigJob {
  const std::function<AppContext()>* build;
  std::optional<AppContext> context;
  std::exception_ptr failure;
};

void* run_config_job(void* raw) {
  auto* job = static_cast<ConfigJob*>(raw);
  pthread_setname_np(pthread_self(), "app-context");
  // An exception leaving a pthread start routine would terminate the process, so it is stored and
  // reported by the starting thread instead.
  try {
    job->context = (*job->build)();
  } catch (...) {
    job->failure = std::current_exception();
  }
  return nullptr;
}

// Rethrowing gives access to the exception's type; one not derived from std::exception has no text
// to show.
std::string failure_message(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace

AppContext build_context_on_config_thread(const std::function<AppContext()>& build) {
  ConfigJob job{&build, std::nullopt, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // The stack size must be in the attributes before the thread is created, as it cannot be changed
  // afterwards.
  pthread_attr_setstacksize(&attr, kConfigThreadStack);
  pthread_t thread;
  const int created = pthread_create(&thread, &attr, &run_config_job, &job);
  // Destroying the attributes does not affect a thread already created with them.
  pthread_attr_destroy(&attr);
  if (created != 0) fatal("unable to create thread with 8MiB stack");
  // Waiting here keeps job, a local of this function, alive while the thread uses it, and makes
  // its writes visible to the checks below.
  pthread_join(thread, nullptr);
  if (job.failure || !job.context) {
    fatal("the generated application context panicked during creation: " + failure_message(job.failure));
  }
  return std::move(*job.context);
}

std::unique_ptr<App> start_application(EventSink& events, Runtime& runtime, const StartupOptions& options) {
  AppContext context = build_context_on_config_thread(options.build_context);
  auto app = std::make_unique<App>(std::move(context), events, runtime);
  // The managers live in the App's state, so they can be registered only once the App exists.
  register_managers(app->state());
  return app;
}

void maximize_main_window(Window& window) {
  if (!window.is_maximized()) window.maximize();
}

void setup_app(App& app) {
  if (WindowHost* host = app.windows()) {
    // The menu belongs to the host, so it is built even when there is no window labelled "main".
    if (auto menu = build_app_menu(app); !menu) fatal("Failed to setup app: " + menu.error());
    if (Window* main = host->window("main")) {
      // Theme and size are requested before show, so that the window need not appear first in the
      // wrong colour or size.
      apply_window_theme(*main, read_saved_theme(app));
      maximize_main_window(*main);
      main->show();
    }
  }
  // Outside the host check, so maintenance starts with or without windows.
  start_maintenance(app);
}

}  // namespace velmora
