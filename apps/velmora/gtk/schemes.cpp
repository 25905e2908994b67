// The application's scheme serves the asset table; the local-file scheme serves the user's
// images inside the file scope. Both answer with the app's origin in Access-Control-Allow-Origin
// so that canvases can read the pixels of what they draw.

#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>

#include "apps/velmora/gtk/shell.h"

namespace velmora::gtk {

namespace {

// Answers WebKit's requests for two custom URI schemes. register_schemes ties each scheme to a
// handler that gets the shell as its user data, and the handler turns the URI into a status, a
// content type and a body. Text bodies pass through finish_with_text, while an opened image goes
// straight to finish, which builds the response for both.
constexpr const char* kAppOrigin = "velmora://localhost";

// The body stays the caller's: the response takes its own reference, so callers may drop theirs on
// return. A negative length means the size is unknown, and then no Content-Length is sent.
void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type, GInputStream* body,
            gint64 length) {
  g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", kAppOrigin);
  soup_message_headers_set_content_type(headers, content_type.c_str(), nullptr);
  if (length >= 0) soup_message_headers_set_content_length(headers, length);
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// The text moves to the heap before its pointer is taken, because a short string keeps its
// characters inside the object itself. Pointer and size are read before release() empties the
// unique_ptr.
void finish_with_text(WebKitURISchemeRequest* request, int status, std::string content_type, std::string body) {
  auto bytes = std::make_unique<std::string>(std::move(body));
  const auto* start = bytes->data();
  const auto size = bytes->size();
  // The bytes own the text from here on and free it with themselves.
  g_autoptr(GBytes) data = g_bytes_new_with_free_func(start, size, &free_data<std::string>, bytes.release());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(data);
  finish(request, status, content_type, stream, static_cast<gint64>(g_bytes_get_size(data)));
}

void serve_app(WebKitURISchemeRequest* request, gpointer raw) {
  auto* shell = static_cast<DesktopShell*>(raw);
  auto response = platform::serve_asset(shell->options().assets, webkit_uri_scheme_request_get_uri(request));
  finish_with_text(request, response.status, std::move(response.content_type), std::move(response.body));
}

void serve_local_file(WebKitURISchemeRequest* request, gpointer raw) {
  auto* shell = static_cast<DesktopShell*>(raw);
  auto opened = platform::open_scoped_image(shell->file_scope(), webkit_uri_scheme_request_get_uri(request));
  if (!opened) {
    finish_with_text(request, opened.error().status, "text/plain", opened.error().message);
    return;
  }
  // TRUE makes the stream close the descriptor when it is done. The image is read from the
  // descriptor as WebKit consumes it, not loaded into memory first.
  g_autoptr(GInputStream) stream = g_unix_input_stream_new(opened->fd, TRUE);
  finish(request, 200, opened->content_type, stream, static_cast<gint64>(opened->size));
}

}  // namespace

// The shell is passed as a bare pointer with no destroy notifier, so it must outlive the requests
// this context serves.
void register_schemes(WebKitWebContext* context, DesktopShell& shell) {
  webkit_web_context_register_uri_scheme(context, "velmora", &serve_app, &shell, nullptr);
  webkit_web_context_register_uri_scheme(context, std::string(platform::kLocalFileScheme).c_str(), &serve_local_file,
                                         &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "velmora");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(platform::kLocalFileScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, "velmora");
}

}  // namespace velmora::gtk
