/* A weston module for the Wayland display tests: what a user and a compositor's own bindings would
 * do, asked for over a local socket, since the headless backend has no input devices.
 *
 * Lines it answers, each with "ok" or "error: ..." and a line feed:
 *   click X Y      the pointer moves to X,Y of the screen and the left button is pressed and freed
 *   close APP_ID   every toplevel window of that application id gets the compositor's close request
 *
 * The socket's path comes from the environment variable QUORAVEL_WESTON_CONTROL. */
#include <errno.h>
#include <libweston-desktop/libweston-desktop.h>
#include <libweston/libweston.h>
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server-core.h>

/* Input entry points that libweston exports for its backends; they have no public header. */
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *compositor,
                      const char *seat_name);
int weston_seat_init_pointer(struct weston_seat *seat);
void notify_motion_absolute(struct weston_seat *seat, const struct timespec *time, double x,
                            double y);
void notify_button(struct weston_seat *seat, const struct timespec *time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_pointer_frame(struct weston_seat *seat);

struct control {
  struct weston_compositor *compositor;
  struct weston_seat seat;
  int listener;
};

static void now(struct timespec *time) { clock_gettime(CLOCK_MONOTONIC, time); }

static const char *click(struct control *control, double x, double y) {
  struct timespec time;

  now(&time);
  notify_motion_absolute(&control->seat, &time, x, y);
  notify_pointer_frame(&control->seat);
  notify_button(&control->seat, &time, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
  notify_pointer_frame(&control->seat);
  now(&time);
  notify_button(&control->seat, &time, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
  notify_pointer_frame(&control->seat);
  return "ok\n";
}

static const char *close_toplevels(struct control *control, const char *app_id) {
  struct weston_view *view;
  int closed = 0;

  wl_list_for_each(view, &control->compositor->view_list, link) {
    struct weston_desktop_surface *surface = weston_surface_get_desktop_surface(view->surface);
    const char *id = surface ? weston_desktop_surface_get_app_id(surface) : NULL;

    if (id != NULL && strcmp(id, app_id) == 0) {
      weston_desktop_surface_close(surface);
      closed++;
    }
  }
  return closed > 0 ? "ok\n" : "error: no window of that application id is shown\n";
}

static const char *run(struct control *control, char *line) {
  double x, y;
  char app_id[256];

  if (sscanf(line, "click %lf %lf", &x, &y) == 2) return click(control, x, y);
  if (sscanf(line, "close %255s", app_id) == 1) return close_toplevels(control, app_id);
  return "error: unknown request\n";
}

static int on_connection(int fd, uint32_t mask, void *data) {
  struct control *control = data;
  char line[512];
  ssize_t length;
  const char *answer;
  int client = accept(fd, NULL, NULL);

  (void)mask;
  if (client < 0) return 0;
  /* Requests are one short line from a test that waits for the answer. */
  length = read(client, line, sizeof line - 1);
  if (length > 0) {
    line[length] = '\0';
    answer = run(control, line);
    if (write(client, answer, strlen(answer)) < 0)
      weston_log("test control: answer lost: %s\n", strerror(errno));
  }
  close(client);
  return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor *compositor, int *argc, char *argv[]) {
  const char *path = getenv("QUORAVEL_WESTON_CONTROL");
  struct sockaddr_un address = {.sun_family = AF_UNIX};
  struct control *control;

  (void)argc;
  (void)argv;
  if (path == NULL || strlen(path) >= sizeof address.sun_path) {
    weston_log("test control: QUORAVEL_WESTON_CONTROL is not a socket path\n");
    return -1;
  }
  control = calloc(1, sizeof *control);
  if (control == NULL) return -1;
  control->compositor = compositor;
  weston_seat_init(&control->seat, compositor, "test-seat");
  if (weston_seat_init_pointer(&control->seat) < 0) return -1;

  strcpy(address.sun_path, path);
  unlink(path);
  control->listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (control->listener < 0 ||
      bind(control->listener, (struct sockaddr *)&address, sizeof address) < 0 ||
      listen(control->listener, 4) < 0) {
    weston_log("test control: cannot listen on %s: %s\n", path, strerror(errno));
    return -1;
  }
  wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), control->listener,
                       WL_EVENT_READABLE, on_connection, control);
  return 0;
}
