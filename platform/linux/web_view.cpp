#include "platform/linux/web_view.h"

#include <string>

#include "platform/common/bridge_message.h"
#include "platform/common/external_link.h"
#include "platform/linux/default_handler.h"
#include "platform/linux/main_thread.h"
#include "platform/linux/page_recovery.h"
#include "platform/linux/page_scheme.h"
#include "platform/linux/pointer_moves.h"
#include "platform/linux/shell_context.h"
#include "platform/linux/shell_log.h"

extern const platform::PageFile kShellScripts[];
extern const std::size_t kShellScripts_count;

namespace platform::linux_shell {
namespace {

constexpr const char* kProductToken = "Quoravel/1.0.0";
constexpr const char* kBridgeChannel = "desktopShell";
constexpr const char* kEnableResize = "window.__desktopShellInternal.enableResize();";

std::string HeadScripts() {
  std::string markup;
  for (std::size_t i = 0; i < kShellScripts_count; ++i) {
    markup += "<script>";
    markup.append(reinterpret_cast<const char*>(kShellScripts[i].data), kShellScripts[i].size);
    markup += "</script>";
  }
  return markup;
}

// The longest the web view's drawing waits for the page's first frame, from its first try.
constexpr guint kPageFrameWaitMs = 500;

// Without a GPU the web view draws from a copy of the page that its web process sends. Its first
// draw asks for that copy and blocks the main loop for up to half a second waiting for it; but the
// web process learns that the page is visible, and so draws at all, only through that same main
// loop. Until the page reports its first frame, the window shows its own background instead.
void LetWebViewDraw(ShellState* state) {
  if (state->pageFrameReady) return;
  state->pageFrameReady = true;
  if (state->pageFrameWait != 0) g_source_remove(state->pageFrameWait);
  state->pageFrameWait = 0;
  if (state->webView != nullptr) gtk_widget_queue_draw(GTK_WIDGET(state->webView));
}

gboolean OnWebViewDraw(GtkWidget*, cairo_t*, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  if (state->pageFrameReady) return FALSE;
  if (state->pageFrameWait == 0) {
    state->pageFrameWait = g_timeout_add(
        kPageFrameWaitMs,
        [](gpointer data) -> gboolean {
          auto* state = static_cast<ShellState*>(data);
          state->pageFrameWait = 0;
          LetWebViewDraw(state);
          return G_SOURCE_REMOVE;
        },
        state);
  }
  return TRUE;  // the web view's own drawing waits
}

void OnBridgeMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  std::optional<BridgeMessage> message;
  if (jsc_value_is_string(value)) {
    g_autofree char* text = jsc_value_to_string(value);
    message = ParseBridgeMessage(text);
  }
  if (!message) {
    g_autofree char* shown = jsc_value_to_json(value, 0);
    ShellLog(std::string("desktop shell: rejected page message ") + (shown ? shown : "?"));
    return;
  }
  switch (message->kind) {
    case BridgeMessage::Kind::kHide:
      // Off the message handler, as the page expects no answer.
      RunOnMainThread([state] { HideWindow(state); });
      break;
    case BridgeMessage::Kind::kDrag:
      StartWindowMove(state);
      break;
    case BridgeMessage::Kind::kResize:
      StartWindowResize(state, message->edge);
      break;
    case BridgeMessage::Kind::kPainted:
      LetWebViewDraw(state);
      break;
  }
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  ShowFirstTime(static_cast<ShellState*>(data));
  webkit_web_view_evaluate_javascript(view, kEnableResize, -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer data) {
  ShellLog(std::string("desktop shell: loading ") + uri + " failed: " + error->message);
  // The engine's error page carries none of the shell's scripts, so it reports no frame.
  LetWebViewDraw(static_cast<ShellState*>(data));
  ShowFirstTime(static_cast<ShellState*>(data));
  return FALSE;
}

void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer data) {
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                        ? "exceeded its memory limit"
                        : "was terminated";
  auto* state = static_cast<ShellState*>(data);
  ShellLog(std::string("desktop shell: the web process ") + why);
  // A web view without its process draws a blank; the window's own background shows instead
  // until the page, loaded again, has drawn its first frame.
  state->pageFrameReady = false;
  gtk_widget_queue_draw(GTK_WIDGET(view));
  ShowFirstTime(state);
  RecoverPage(state);
}

gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                       gpointer) {
  return TRUE;  // refused
}

void OpenInBrowser(const char* uri) {
  if (!OpensInBrowser(uri)) {
    ShellLog(std::string("desktop shell: refused to open ") + uri);
    return;
  }
  std::string error = OpenWithDefaultHandler(uri);
  if (!error.empty()) ShellLog(std::string("desktop shell: opening ") + uri + " failed: " + error);
}

bool OnPageOrigin(const char* uri) {
  g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  return parsed != nullptr && g_ascii_strcasecmp(g_uri_get_scheme(parsed), kPageScheme) == 0 &&
         g_strcmp0(g_uri_get_host(parsed), kPageHost) == 0 &&
         g_uri_get_userinfo(parsed) == nullptr && g_uri_get_port(parsed) == -1;
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    OpenInBrowser(uri);
  } else if (OnPageOrigin(uri)) {
    return FALSE;
  } else if (webkit_navigation_action_get_navigation_type(action) ==
                 WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
             webkit_navigation_action_is_user_gesture(action)) {
    // A link the user clicked goes where a link to a web site goes, as "_blank" ones do.
    OpenInBrowser(uri);
  } else {
    // Anything else (a dropped address or file, a script setting the location) would replace the
    // calculator with foreign content that keeps the host bridge.
    ShellLog(std::string("desktop shell: refused to leave the page for ") + uri);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

std::string ProfileFolder() {
  g_autoptr(GError) error = nullptr;
  g_autofree char* exe = g_file_read_link("/proc/self/exe", &error);
  if (exe == nullptr) ShellLog(std::string("desktop shell: executable's name: ") + error->message);
  g_autofree char* name = g_path_get_basename(exe != nullptr ? exe : "quoravel");
  g_autofree char* folder = g_build_filename(g_get_user_config_dir(), name, nullptr);
  return folder;
}

WebKitWebView* CreateWebView(ShellState* state, const WindowOptions& options) {
  state->pages =
      std::make_unique<PageServer>(options.pageFiles, options.pageFileCount, HeadScripts());

  std::string profile = ProfileFolder();
  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
      "base-data-directory", profile.c_str(), "base-cache-directory", profile.c_str(), nullptr);
  g_autoptr(WebKitWebContext) context = webkit_web_context_new_with_website_data_manager(data);
  RegisterPageScheme(context, state);

  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  g_signal_connect(content, (std::string("script-message-received::") + kBridgeChannel).c_str(),
                   G_CALLBACK(OnBridgeMessage), state);
  if (!webkit_user_content_manager_register_script_message_handler(content, kBridgeChannel)) {
    ShellLog("desktop shell: cannot register the page's message channel");
    return nullptr;
  }

  // WebKitGTK draws its own form controls (the number fields' spin buttons) light unless the
  // document asks for a dark scheme. At the user level, any rule of the page's own still wins.
  g_autoptr(WebKitUserStyleSheet) style = webkit_user_style_sheet_new(
      ":root { color-scheme: dark; }", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, style);

  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  std::string agent = std::string(webkit_settings_get_user_agent(settings)) + " " + kProductToken;
  webkit_settings_set_user_agent(settings, agent.c_str());
  // Without a GPU, accelerated compositing runs on software GL and the banner's endless animation
  // then costs most of a core; painting without it costs a quarter of that.
  if (!g_file_test("/dev/dri", G_FILE_TEST_IS_DIR)) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", content, "settings", settings, nullptr));
  if (view == nullptr) return nullptr;

  const Rgba& colour = options.background;
  GdkRGBA background{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0,
                     colour.a == 0 ? 0.0 : 1.0};
  webkit_web_view_set_background_color(view, &background);

  if (!options.enableDefaultContextMenu) {
    g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
  }
  // Before the web view's own handler, which it can stop.
  g_signal_connect(view, "draw", G_CALLBACK(OnWebViewDraw), state);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), state);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), state);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), state);
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
  state->webView = view;
  TrackPresses(state);
  return view;
}

}  // namespace platform::linux_shell
