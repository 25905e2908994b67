#pragma once
// The path helpers of the shell commands ("path.basename" and the rest): plain text operations
// on POSIX paths, plus the application's and the user's known folders.

#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace velmora {

class App;

// True when the name is one of the path helpers; the answer or error is then in out.
bool run_path_command(const App& app, std::string_view command, const Json& args, Result<OJson>& out);

}  // namespace velmora
