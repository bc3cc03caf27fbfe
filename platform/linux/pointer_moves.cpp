/*
 * Remembers the web view's last button press so that a later request from the page can hand the
 * window to the window manager's move or resize loop as if that press had started it. TrackPresses
 * connects handlers that fill and clear state->press. StartWindowMove and StartWindowResize take
 * that press once through TakePress and pass its button, root position and time to GTK.
 * TrackPresses must run first, or no press is ever down and both starts only log and return.
 */
#include "platform/linux/pointer_moves.h"

#include "platform/linux/shell_log.h"

namespace platform::linux_shell {
namespace {

gboolean OnPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  // Only single presses are recorded, so the extra events of a double click leave the first press
  // in place.
  if (event->type == GDK_BUTTON_PRESS) {
    state->press = LastPress{true, event->button, event->x_root, event->y_root, event->time};
  }
  return FALSE;  // the page still gets the press
}

gboolean OnRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* state = static_cast<ShellState*>(data);
  // Only the release of the recorded button clears it; releasing some other button keeps the press
  // usable.
  if (event->button == state->press.button) state->press.down = false;
  return FALSE;
}

GdkWindowEdge ToGdkEdge(ResizeEdge edge) {
  switch (edge) {
    case ResizeEdge::kNorth:
      return GDK_WINDOW_EDGE_NORTH;
    case ResizeEdge::kSouth:
      return GDK_WINDOW_EDGE_SOUTH;
    case ResizeEdge::kEast:
      return GDK_WINDOW_EDGE_EAST;
    case ResizeEdge::kWest:
      return GDK_WINDOW_EDGE_WEST;
    case ResizeEdge::kNorthEast:
      return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeEdge::kNorthWest:
      return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeEdge::kSouthEast:
      return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeEdge::kSouthWest:
      return GDK_WINDOW_EDGE_SOUTH_WEST;
  }
  // Reached only for a value outside the enum; it falls back to the south-east corner.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

// The press is handed over once: the window manager gets the release, so we never see it.
bool TakePress(ShellState* state, LastPress* press) {
  if (state->window == nullptr || !state->press.down) {
    ShellLog("desktop shell: move or resize asked for without a button down");
    return false;
  }
  *press = state->press;
  // A second move or resize for the same press fails until the next press.
  state->press.down = false;
  return true;
}

}  // namespace

void TrackPresses(ShellState* state) {
  g_signal_connect(state->webView, "button-press-event", G_CALLBACK(OnPress), state);
  g_signal_connect(state->webView, "button-release-event", G_CALLBACK(OnRelease), state);
}

void StartWindowMove(ShellState* state) {
  LastPress press;
  if (!TakePress(state, &press)) return;
  gtk_window_begin_move_drag(state->window, static_cast<gint>(press.button),
                             static_cast<gint>(press.rootX), static_cast<gint>(press.rootY),
                             press.time);
}

void StartWindowResize(ShellState* state, ResizeEdge edge) {
  LastPress press;
  if (!TakePress(state, &press)) return;
  gtk_window_begin_resize_drag(state->window, ToGdkEdge(edge), static_cast<gint>(press.button),
                               static_cast<gint>(press.rootX), static_cast<gint>(press.rootY),
                               press.time);
}

}  // namespace platform::linux_shell
