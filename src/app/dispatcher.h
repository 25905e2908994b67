#pragma once
// The one dispatcher through which every command enters the back end. Synchronous commands run
// on the calling (main) thread before it returns; asynchronous ones become tasks on the runtime.
// Every matched call is answered exactly once.

#include <functional>
#include <string>

#include "app/command_table.h"
#include "core/json.h"
#include "core/result.h"

namespace velmora {

class App;
class Window;

// Receives the answer; may be called on any thread.
using Reply = std::function<void(Result<OJson>)>;

struct Invocation {
  std::string command;
  Json args = Json::object();
  Window* window = nullptr;
  Reply reply;
  // The shell received raw bytes instead of a JSON object: every argument then fails to bind.
  bool bytes_payload = false;
};

// False when the name is none of the commands; the reply is then left to the caller.
bool invoke_handler(App& app, Invocation& call);

// invoke_handler, answering an unknown name with "Command {} not found".
void dispatch(App& app, Invocation call);

// Runs one command of a known spec as the dispatcher would (exposed for tests).
void execute(App& app, const CommandSpec& spec, Invocation call);

}  // namespace velmora
