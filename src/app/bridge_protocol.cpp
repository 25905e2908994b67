/*
 * Checks and converts the text that passes between the page and the shell. Incoming messages are
 * validated step by step, and the first failed check ends the call with an error text. Replies and
 * events leave through one shared JSON writer. The functions keep no state, so they can be called
 * in any order.
 */
#include "app/bridge_protocol.h"

#include "core/json_read.h"
#include "core/text.h"

namespace velmora {

namespace {

// Writes compact JSON on one line. The replace handler matters because the library's default is to
// throw on invalid UTF-8 inside a string.
std::string dump(const OJson& value) { return value.dump(-1, ' ', false, OJson::error_handler_t::replace); }

}  // namespace

Result<PageCall> read_page_call(std::string_view text) {
  if (text.size() > kMaxPageMessageBytes)
    return fail("message from the page is too large ({} bytes, at most {})", text.size(), kMaxPageMessageBytes);
  if (!text::is_valid_utf8(text)) return fail("message from the page is not valid UTF-8");
  auto parsed = json::parse(text);
  if (!parsed) return fail("message from the page is not JSON: {}", parsed.error());
  if (!parsed->is_object()) return fail("message from the page must be an object");
  PageCall call;
  const auto kind = parsed->find("kind");
  if (kind != parsed->end() && *kind == "shell") call.kind = PageCallKind::Shell;
  else if (kind == parsed->end() || *kind != "invoke") return fail("message from the page has no known kind");
  const auto cmd = parsed->find("cmd");
  if (cmd == parsed->end() || !cmd->is_string()) return fail("message from the page has no command name");
  call.command = cmd->get<std::string>();
  // Absent or null arguments leave the empty object that PageCall starts with, so "args":null
  // reads the same as "args":{}.
  if (auto args = parsed->find("args"); args != parsed->end() && !args->is_null()) {
    if (!args->is_object()) return fail("the arguments of {} must be an object", call.command);
    call.args = std::move(*args);
  }
  return call;
}

std::string reply_text(const Result<OJson>& answer) {
  OJson envelope;
  if (answer) envelope["ok"] = *answer;
  else envelope["error"] = text::to_valid_utf8(answer.error());
  return dump(envelope);
}

std::string event_script(std::string_view event, const OJson& payload) {
  // JSON is a valid script expression (U+2028 and U+2029 included since ES2019).
  return "window.__VELMORA__&&window.__VELMORA__.__deliver(" + dump(OJson(text::to_valid_utf8(event))) + "," +
         dump(payload) + ")";
}

}  // namespace velmora
