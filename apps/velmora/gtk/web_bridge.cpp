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

// Answers one page call once, on the main loop, whatever thread the answer comes from. The
// answer is made in the JavaScript context WebKit gave the message: a virtual machine of our own
// in this process has corrupted WebKit's heap under load.
Reply reply_on_main(WebKitScriptMessageReply* reply, JSCContext* context) {
  struct Pending {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };
  auto* pending = new Pending{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context))};
  auto shared = std::shared_ptr<Pending>(pending, [](Pending* p) {
    // The last reference may go on any thread; WebKit's objects are released on the main loop.
    post_to_main([p] {
      webkit_script_message_reply_unref(p->reply);
      g_object_unref(p->context);
      delete p;
    });
  });
  return [shared](Result<OJson> answer) {
    auto send = [shared, text = reply_text(answer)] {
      g_autoptr(JSCValue) value = jsc_value_new_string(shared->context, text.c_str());
      webkit_script_message_reply_return_value(shared->reply, value);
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
  window->handle_page_call(call_text, reply, jsc_value_get_context(message));
  return TRUE;
}

void MainWindow::handle_page_call(const std::string& text, WebKitScriptMessageReply* reply, JSCContext* context) {
  Reply answer = reply_on_main(reply, context);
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
