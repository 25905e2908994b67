// The page bridge: a user script (bridge.js) that only pages of the application's own scheme
// receive, and one script-message handler with reply through which those pages call commands.
// Calls run on the main thread; their replies may come from any thread and are carried back to
// the main loop before WebKit is touched.

#include "app/bridge_protocol.h"
#include "app/capability.h"
#include "embedded/page_bridge.h"
#include "apps/velmora/gtk/main_thread.h"
#include "apps/velmora/gtk/shell.h"
#include "shell_settings.h"

namespace velmora::gtk {

void install_bridge(WebKitUserContentManager* manager) {
  const std::string source(embedded::page_bridge());
  const char* allow[] = {"velmora://localhost/*", VELMORA_DEV_SERVER_ENABLED ? "http://127.0.0.1:1420/*" : nullptr,
                         nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "velmora", nullptr);
}

namespace {

// Answers one page call once, on the main loop, whatever thread the answer comes from.
Reply reply_on_main(WebKitScriptMessageReply* reply) {
  webkit_script_message_reply_ref(reply);
  auto shared = std::shared_ptr<WebKitScriptMessageReply>(reply, [](WebKitScriptMessageReply* r) {
    // The last reference may go on any thread; WebKit's object is released on the main loop.
    post_to_main([r] { webkit_script_message_reply_unref(r); });
  });
  return [shared](Result<OJson> answer) {
    auto send = [shared, text = reply_text(answer)] {
      // One context for every reply: the value is copied into the page's own.
      static JSCContext* context = jsc_context_new();
      g_autoptr(JSCValue) value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(shared.get(), value);
    };
    if (on_main_thread()) send();
    else post_to_main(std::move(send));
  };
}

}  // namespace

gboolean MainWindow::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  if (!jsc_value_is_string(message)) {
    webkit_script_message_reply_return_error_message(reply, "message from the page must be a JSON text");
    return TRUE;
  }
  g_autofree gchar* text = jsc_value_to_string(message);
  std::string call_text = text ? text : "";
  window->handle_page_call(call_text, reply);
  return TRUE;
}

void MainWindow::handle_page_call(const std::string& text, WebKitScriptMessageReply* reply) {
  Reply answer = reply_on_main(reply);
  // Pages the application does not serve itself reach nothing.
  if (!shows_app_content()) return answer(fail("this page has no access to the application's commands"));
  auto call = read_page_call(text);
  if (!call) return answer(fail(std::move(call).error()));
  if (call->kind == PageCallKind::Invoke) {
    dispatch(shell_.app(), Invocation{std::move(call->command), std::move(call->args), this, std::move(answer)});
    return;
  }
  const bool test_command = call->command.starts_with("test.");
  if (!(test_command && shell_.options().test_hooks)) {
    if (auto allowed = check_shell_command(shell_capability(), label_, true, call->command); !allowed)
      return answer(fail(std::move(allowed).error()));
  }
  const Reply keep = answer;
  try {
    run_shell_command(shell_, *this, call->command, call->args, std::move(answer));
  } catch (const std::exception& e) {
    keep(fail("shell command {} failed: {}", call->command, e.what()));
  }
}

}  // namespace velmora::gtk
