/*
 * Serves the page scheme to WebKit from the PageServer in the shell state. Requests to the page
 * host are answered by respond, and others get its default 404. The body is streamed back with its
 * status, reason text and media type.
 */
#include "platform/linux/page_scheme.h"

#include <string>

#include "platform/linux/shell_log.h"

namespace platform::linux_shell {
namespace {

bool IsPageHost(const char* uri) {
  g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  return parsed != nullptr && g_strcmp0(g_uri_get_host(parsed), kPageHost) == 0;
}

void AnswerPageRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  PageResponse page;
  if (IsPageHost(webkit_uri_scheme_request_get_uri(request))) {
    page = state->pages->respond(webkit_uri_scheme_request_get_path(request));
  }

  std::string_view body = page.body();
  g_autoptr(GInputStream) stream = nullptr;
  if (page.isGenerated) {
    // The generated document is copied, since page is destroyed when this handler returns.
    g_autoptr(GBytes) bytes = g_bytes_new(body.data(), body.size());
    stream = g_memory_input_stream_new_from_bytes(bytes);
  } else {
    // The embedded bytes live as long as the process: no copy.
    stream = g_memory_input_stream_new_from_data(body.data(), body.size(), nullptr);
  }
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, page.status,
                                        page.status == 200 ? "OK" : "Not Found");
  if (!page.mediaType.empty()) {
    webkit_uri_scheme_response_set_content_type(response, page.mediaType.c_str());
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void RegisterPageScheme(WebKitWebContext* context, ShellState* state) {
  // state is passed with no destroy notify, so it must outlive the web context.
  webkit_web_context_register_uri_scheme(context, kPageScheme, AnswerPageRequest, state, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

}  // namespace platform::linux_shell
