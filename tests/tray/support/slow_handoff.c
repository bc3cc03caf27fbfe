/* Loaded into the program under test (LD_PRELOAD): a thread other than the main one that hands
 * work to the main loop is held up right after it, as a loaded machine may preempt it, so that
 * the main thread runs each piece before the next is handed over. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>

typedef unsigned int (*AddIdle)(int, int (*)(void*), void*, void (*)(void*));

unsigned int g_idle_add_full(int priority, int (*function)(void*), void* data,
                             void (*notify)(void*)) {
  static AddIdle add;
  if (add == NULL) add = (AddIdle)dlsym(RTLD_NEXT, "g_idle_add_full");
  const unsigned int id = add(priority, function, data, notify);
  if (gettid() != getpid()) usleep(700 * 1000);
  return id;
}
