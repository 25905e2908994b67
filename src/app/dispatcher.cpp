/*
 * Takes a call from its name to its reply: the name is looked up, the body runs under catch_panic,
 * and its result goes to call.reply.
 */
#include "app/dispatcher.h"

#include "app/app.h"
#include "core/runtime.h"

namespace velmora {

namespace {

Result<OJson> run_body(App& app, const CommandSpec& spec, Invocation& call, std::uint64_t task_id) {
  // Moves out the command and arguments but leaves call.reply in place for execute to use
  // afterwards.
  Call bound(app, std::move(call.command), std::move(call.args), call.window, call.bytes_payload, task_id);
  // A fault inside a command's work becomes that command's error text; the app keeps running.
  return catch_panic<OJson>(task_id, [&] { return spec.body(bound); });
}

}  // namespace

void execute(App& app, const CommandSpec& spec, Invocation call) {
  if (spec.mode == CommandMode::Sync) {
    auto answer = run_body(app, spec, call, next_task_id());
    call.reply(std::move(answer));
    return;
  }
  // The task keeps references to app and spec, so both must outlive it.
  app.runtime().spawn([&app, &spec, call = std::move(call)](std::uint64_t task_id) mutable {
    auto answer = run_body(app, spec, call, task_id);
    call.reply(std::move(answer));
  });
}

bool invoke_handler(App& app, Invocation& call) {
  const CommandSpec* spec = find_command(call.command);
  if (!spec) {
    for (const auto& extra : app.extra_commands())
      if (extra.name == call.command) spec = &extra;
  }
  if (!spec) return false;
  // The call is moved only after a match, so on false dispatch still holds its name and reply.
  execute(app, *spec, std::move(call));
  return true;
}

void dispatch(App& app, Invocation call) {
  if (invoke_handler(app, call)) return;
  call.reply(fail("Command {} not found", call.command));
}

}  // namespace velmora
