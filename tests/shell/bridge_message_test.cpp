/*
 * Checks ParseBridgeMessage against two tables. Each accepted text must parse to exactly the
 * expected BridgeMessage, and each rejected text must yield no value. Parameterized suites feed
 * both tables, so a new case is one more row.
 */
#include "platform/common/bridge_message.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

using Kind = BridgeMessage::Kind;

// One accepted input and the value it must parse to, compared with BridgeMessage's operator==.
struct GoodCase {
  const char* text;
  BridgeMessage message;
};

class GoodMessageTest : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodMessageTest, IsUnderstood) {
  std::optional<BridgeMessage> parsed = ParseBridgeMessage(GetParam().text);
  // ASSERT stops the test here, so the next line never dereferences an empty optional.
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, GoodMessageTest,
    testing::Values(GoodCase{"hide", {Kind::kHide}}, GoodCase{"drag", {Kind::kDrag}},
                    GoodCase{"painted", {Kind::kPainted}},
                    GoodCase{"resize:n", {Kind::kResize, ResizeEdge::kNorth}},
                    GoodCase{"resize:s", {Kind::kResize, ResizeEdge::kSouth}},
                    GoodCase{"resize:e", {Kind::kResize, ResizeEdge::kEast}},
                    GoodCase{"resize:w", {Kind::kResize, ResizeEdge::kWest}},
                    GoodCase{"resize:ne", {Kind::kResize, ResizeEdge::kNorthEast}},
                    GoodCase{"resize:nw", {Kind::kResize, ResizeEdge::kNorthWest}},
                    GoodCase{"resize:se", {Kind::kResize, ResizeEdge::kSouthEast}},
                    GoodCase{"resize:sw", {Kind::kResize, ResizeEdge::kSouthWest}}));

class BadMessageTest : public testing::TestWithParam<std::string> {};

TEST_P(BadMessageTest, IsRejected) { EXPECT_FALSE(ParseBridgeMessage(GetParam()).has_value()); }

// The rejections cover letter case, surrounding whitespace, a trailing newline, missing or unknown
// edges, a doubled colon, JSON and unknown words. std::string("hide\0", 5) keeps the NUL as a
// fifth character, and the last case is 100000 bytes long.
INSTANTIATE_TEST_SUITE_P(Messages, BadMessageTest,
                         testing::Values("", "Hide", "hide ", " drag", "drag\n", "resize",
                                         "resize:", "resize:x", "resize:nse", "resize:SE",
                                         "resize::se", "{\"type\":\"hide\"}", "quit",
                                         std::string("hide\0", 5), std::string(100000, 'a')));

}  // namespace
}  // namespace platform
