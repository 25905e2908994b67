#pragma once

#include <string>

#include "app/app.h"
#include "apps/velmora-invoke/output.h"

namespace velmora::invoke {

inline constexpr int kExitOk = 0;
inline constexpr int kExitErrorAnswer = 1;
inline constexpr int kExitUsage = 2;

// One command, its events, then {"ok":...} or {"error":"..."}.
int run_single(App& app, LineWriter& out, const std::string& command, const std::string& args_text);

// JSON lines from standard input until its end; answers as each command finishes.
int run_session(App& app, LineWriter& out);

// Test-only commands, enabled by VELMORA_INVOKE_TEST_COMMANDS=1.
void enable_test_commands(App& app);

}  // namespace velmora::invoke
