/*
 * Turns a page message string into a BridgeMessage by exact match; only "resize:" takes a suffix,
 * which is looked up in a table of eight edge names.
 */
#include "platform/common/bridge_message.h"

#include <array>
#include <utility>

namespace platform {

std::optional<BridgeMessage> ParseBridgeMessage(std::string_view text) {
  using Kind = BridgeMessage::Kind;
  if (text == "hide") return BridgeMessage{Kind::kHide};
  if (text == "drag") return BridgeMessage{Kind::kDrag};
  if (text == "painted") return BridgeMessage{Kind::kPainted};

  constexpr std::string_view kResize = "resize:";
  // substr on a shorter text returns all of it, so "res" fails here without throwing.
  if (text.substr(0, kResize.size()) != kResize) return std::nullopt;
  static constexpr std::array<std::pair<std::string_view, ResizeEdge>, 8> kEdges{{
      {"n", ResizeEdge::kNorth},
      {"s", ResizeEdge::kSouth},
      {"e", ResizeEdge::kEast},
      {"w", ResizeEdge::kWest},
      {"ne", ResizeEdge::kNorthEast},
      {"nw", ResizeEdge::kNorthWest},
      {"se", ResizeEdge::kSouthEast},
      {"sw", ResizeEdge::kSouthWest},
  }};
  std::string_view edge = text.substr(kResize.size());
  for (const auto& [name, value] : kEdges) {
    // Matching is whole and case-sensitive: "resize:NE", "resize:" and "resize:nee" all give
    // nothing.
    if (edge == name) return BridgeMessage{Kind::kResize, value};
  }
  return std::nullopt;
}

}  // namespace platform
