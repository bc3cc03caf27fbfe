#include "platform/linux/shell_context.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/linux/main_thread.h"
#include "platform/linux/shell_log.h"

namespace platform::linux_shell {
namespace {

// How long the icon may go without a panel before a hidden window is brought to the task bar.
constexpr guint kPanelReturnGraceMs = 3000;

// Completion of a request to the main thread, waited for while the waiting thread's own main
// context keeps being dispatched (or, for a thread without one, on a condition variable).
class Completion {
 public:
  Completion() : context_(g_main_context_get_thread_default()) {
    if (context_ != nullptr) g_main_context_ref(context_);
  }
  ~Completion() {
    if (context_ != nullptr) g_main_context_unref(context_);
  }

  void signal() {
    {
      std::lock_guard lock(mu_);
      done_ = true;
    }
    cv_.notify_all();
    if (context_ != nullptr) g_main_context_wakeup(context_);
  }

  void wait() {
    if (context_ == nullptr) {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [this] { return done_; });
      return;
    }
    while (!isDone()) g_main_context_iteration(context_, TRUE);
  }

 private:
  bool isDone() {
    std::lock_guard lock(mu_);
    return done_;
  }

  GMainContext* context_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
};

}  // namespace

bool IsIconified(GtkWindow* window) {
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
  return gdkWindow != nullptr && (gdk_window_get_state(gdkWindow) & GDK_WINDOW_STATE_ICONIFIED);
}

void ShowFirstTime(ShellState* state) {
  if (state->firstLoadHandled || state->window == nullptr) return;
  state->firstLoadHandled = true;
  gtk_widget_show(GTK_WIDGET(state->window));
}

void HideWindow(ShellState* state) {
  if (state->window == nullptr) return;
  if (state->hideable.load()) {
    gtk_widget_hide(GTK_WIDGET(state->window));
  } else {
    gtk_window_iconify(state->window);
  }
}

void ShellContext::quit() {
  RunOnMainThread([] {
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

void ShellContext::show() {
  ShellState* state = state_;
  RunOnMainThread([state] {
    if (state->window == nullptr) return;
    if (IsIconified(state->window)) {
      gtk_window_deiconify(state->window);
    } else {
      gtk_widget_show(GTK_WIDGET(state->window));
    }
    gtk_window_present(state->window);
  });
}

void ShellContext::unminimise() {
  ShellState* state = state_;
  auto restore = [state] {
    if (state->window == nullptr) return;
    gtk_window_deiconify(state->window);
    gtk_window_unmaximize(state->window);
  };
  if (g_main_context_is_owner(g_main_context_default())) return restore();
  auto restored = std::make_shared<Completion>();
  RunOnMainThread([restore, restored] {
    restore();
    restored->signal();
  });
  restored->wait();
}

void ShellContext::setHideable(bool hideable) {
  state_->hideable.store(hideable);
  ShellState* state = state_;
  RunOnMainThread([state, hideable] {
    if (hideable) {
      if (state->panelGrace != 0) g_source_remove(state->panelGrace);
      state->panelGrace = 0;
      return;
    }
    // A window hidden to the icon would be out of reach if the panel never came back; a panel
    // that restarts takes the icon again within moments, so only a lasting loss, timed from when
    // it began, brings the window out.
    if (state->panelGrace != 0) return;
    state->panelGrace = g_timeout_add(
        kPanelReturnGraceMs,
        [](gpointer data) -> gboolean {
          auto* state = static_cast<ShellState*>(data);
          state->panelGrace = 0;
          GtkWindow* window = state->window;
          // The flag is read too: a panel that came back just now has its removal still queued.
          if (window != nullptr && state->firstLoadHandled && !state->hideable.load() &&
              !gtk_widget_get_visible(GTK_WIDGET(window))) {
            gtk_window_iconify(window);
            gtk_widget_show(GTK_WIDGET(window));
          }
          return G_SOURCE_REMOVE;
        },
        state);
  });
}

}  // namespace platform::linux_shell

namespace platform {
namespace {

Context* Require(Context* ctx) {
  if (ctx == nullptr) {
    linux_shell::ShellLog("desktop shell: no application context");
    std::fflush(stderr);
    std::_Exit(1);
  }
  return ctx;
}

}  // namespace

void WindowQuit(Context* ctx) { Require(ctx)->quit(); }
void WindowShow(Context* ctx) { Require(ctx)->show(); }
void WindowUnminimise(Context* ctx) { Require(ctx)->unminimise(); }
void WindowSetHideable(Context* ctx, bool hideable) { Require(ctx)->setHideable(hideable); }

}  // namespace platform
