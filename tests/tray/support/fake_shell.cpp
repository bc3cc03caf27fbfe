// The shell's operations as the unit tests see them: straight onto the (fake) context.
#include <cstdlib>

#include "platform/shell.h"

namespace platform {

void WindowQuit(Context* ctx) {
  if (!ctx) std::exit(1);
  ctx->quit();
}

void WindowShow(Context* ctx) {
  if (!ctx) std::exit(1);
  ctx->show();
}

void WindowUnminimise(Context* ctx) {
  if (!ctx) std::exit(1);
  ctx->unminimise();
}

void WindowSetHideable(Context* ctx, bool hideable) {
  if (!ctx) std::exit(1);
  ctx->setHideable(hideable);
}

}  // namespace platform
