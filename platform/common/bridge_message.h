// The messages that the shell's page script sends to the host over the web view's message channel.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class ResizeEdge {
  kNorth,
  kSouth,
  kEast,
  kWest,
  kNorthEast,
  kNorthWest,
  kSouthEast,
  kSouthWest
};

struct BridgeMessage {
  enum class Kind { kHide, kDrag, kResize, kPainted };
  Kind kind;
  ResizeEdge edge = ResizeEdge::kSouthEast;  // read only for kResize

  bool operator==(const BridgeMessage&) const = default;
};

// "hide", "drag", "resize:<edge>" with edge one of n, s, e, w, ne, nw, se, sw, or "painted" (the
// page has drawn a frame on screen); nothing else.
std::optional<BridgeMessage> ParseBridgeMessage(std::string_view text);

}  // namespace platform
