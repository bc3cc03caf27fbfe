/*
 * Checks OpensInBrowser against a table of addresses, each case pairing an address with whether it
 * should be handed to the browser.
 */
#include "platform/common/external_link.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct LinkCase {
  const char* uri;
  bool opens;
};

class ExternalLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(ExternalLinkTest, OnlyWebAddressesGoToTheBrowser) {
  EXPECT_EQ(OpensInBrowser(GetParam().uri), GetParam().opens);
}

// Only http and https addresses with something after the scheme pass, in any letter case; a bare
// scheme, other schemes, an empty string and a leading space are all refused.
INSTANTIATE_TEST_SUITE_P(
    Links, ExternalLinkTest,
    testing::Values(LinkCase{"https://example.org/a", true}, LinkCase{"http://example.org", true},
                    LinkCase{"HTTPS://EXAMPLE.ORG", true}, LinkCase{"https://", false},
                    LinkCase{"file:///etc/passwd", false}, LinkCase{"quoravel://app/", false},
                    LinkCase{"javascript:alert(1)", false}, LinkCase{"mailto:a@b", false},
                    LinkCase{"ftp://x", false}, LinkCase{"", false},
                    LinkCase{" https://x", false}));

}  // namespace
}  // namespace platform
