#pragma once
// The wire between the page's script bridge and the shell. A call is one JSON text
// {"kind":"invoke"|"shell","cmd":"<name>","args":{...}}; its reply is one JSON text
// {"ok":<answer>} or {"error":"<text>"}; an event reaches the page as a script call of
// window.__VELMORA__.__deliver(name, payload).

#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace velmora {

// Larger messages are answered with an error without being parsed.
inline constexpr std::size_t kMaxPageMessageBytes = 32 * 1024 * 1024;

enum class PageCallKind { Invoke, Shell };

struct PageCall {
  PageCallKind kind = PageCallKind::Invoke;
  std::string command;
  Json args = Json::object();
};

Result<PageCall> read_page_call(std::string_view text);

// Never throws: text that is not valid UTF-8 is written with U+FFFD.
std::string reply_text(const Result<OJson>& answer);

std::string event_script(std::string_view event, const OJson& payload);

}  // namespace velmora
