// velmora-invoke: runs any command of the system headless, through the same start-up, managers
// and dispatcher as the window, and prints its events and answer as JSON lines.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "apps/velmora-invoke/describe.h"
#include "apps/velmora-invoke/modes.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-invoke COMMAND [JSON-ARGS]\n"
    "       velmora-invoke --session   (JSON lines {\"id\":N,\"cmd\":\"...\",\"args\":{...}} on stdin)\n"
    "       velmora-invoke --list      (the commands)\n"
    "       velmora-invoke --describe COMMAND   (its arguments)\n"
    "       velmora-invoke --typescript   (the commands' argument and answer types)\n";

[[noreturn]] void finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Detached maintenance threads may still sleep; the process simply ends with them.
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  if (argc < 2 || argc > 3 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, argc < 2 || argc > 3 ? stderr : stdout);
    finish(argc < 2 || argc > 3 ? invoke::kExitUsage : invoke::kExitOk);
  }
  // These read only the command table: nothing starts.
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) finish(invoke::list_commands());
  if (argc == 2 && std::strcmp(argv[1], "--typescript") == 0) finish(invoke::print_typescript());
  if (std::strcmp(argv[1], "--describe") == 0) {
    if (argc != 3) {
      std::fputs(kUsage, stderr);
      finish(invoke::kExitUsage);
    }
    finish(invoke::describe_command(argv[2]));
  }
  const bool session = std::strcmp(argv[1], "--session") == 0;
  if (session && argc != 2) {
    std::fputs(kUsage, stderr);
    finish(invoke::kExitUsage);
  }

  invoke::LineWriter out;
  invoke::PrintingEventSink events(out);
  static Runtime runtime;
  auto app = start_application(events, runtime);
  if (const char* test = std::getenv("VELMORA_INVOKE_TEST_COMMANDS"); test && std::strcmp(test, "1") == 0)
    invoke::enable_test_commands(*app);
  setup_app(*app);

  const int status = session ? invoke::run_session(*app, out)
                             : invoke::run_single(*app, out, argv[1], argc == 3 ? argv[2] : "{}");
  finish(status);
}
