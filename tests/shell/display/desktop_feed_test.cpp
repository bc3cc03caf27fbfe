// The announcement feed inside the desktop program: the embedded page, served from the shell's own
// origin, reaches a local service with its snapshot request and its event stream, and the banner
// shows what the service sends. The program under test is the real one with its page built for a
// local service on FEED_SERVICE_PORT.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/shell/display/program.h"

namespace shell_test {
namespace {

constexpr const char* kPageOrigin = "quoravel://app";
constexpr const char* kProductToken = " Quoravel/1.0.0";
constexpr const char* kSnapshotPath = "/api/v1/announcement";
constexpr const char* kStreamPath = "/api/v1/announcement/events";

struct Record {
  const char* text;
  const char* href;
  int revision;

  std::string json() const {
    return std::string("{\"text\":\"") + text + "\",\"href\":\"" + href +
           "\",\"enabled\":true,\"revision\":" + std::to_string(revision) + ",\"updatedAt\":\"\"}";
  }
};

const Record kSnapshotRecord{"快照公告：", "https://example.com/desktop-feed/snapshot", 1};
const Record kStreamRecord{"推送公告：", "https://example.com/desktop-feed/stream", 2};

struct SeenRequest {
  std::string path, origin, userAgent;
};

// The requests that the service has logged, one tab-separated line each.
std::vector<SeenRequest> SeenRequests(const Child& service) {
  std::vector<SeenRequest> seen;
  std::istringstream lines(service.stdoutText());
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    SeenRequest request;
    if (std::getline(fields, request.path, '\t') && request.path != "listening" &&
        std::getline(fields, request.origin, '\t') && std::getline(fields, request.userAgent)) {
      seen.push_back(request);
    }
  }
  return seen;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class DesktopFeedTest : public testing::Test {
 protected:
  void SetUp() override {
    TurnOffAnimations(profile_.path());
    ASSERT_TRUE(WaitUntil(
        [&] { return service_.stdoutText().rfind("listening\t", 0) == 0 || !service_.running(); }));
    ASSERT_TRUE(service_.running())
        << "the service could not start on port " << FEED_SERVICE_PORT
        << " (configure another with -DQUORAVEL_FEED_TEST_PORT): " << service_.stderrText();
  }

  // Clicks the banner's link until the default browser is asked to open href: the banner then
  // shows the record with that link. A click on an earlier link opens that one, and is repeated.
  // The pointer leaves the banner after each click, since a hovered link has another underline.
  bool BannerShows(const Geometry& window, const std::string& href) {
    std::string away = std::to_string(window.x + window.width / 2) + " " +
                       std::to_string(window.y + window.height - 10);
    return WaitUntil(
        [&] {
          std::optional<std::pair<int, int>> link = BannerLinkPoint(Screenshot::Take(), window);
          if (!link) return false;
          Xdotool("mousemove " + std::to_string(link->first) + " " + std::to_string(link->second) +
                  " click 1 mousemove " + away);
          return WaitUntil([&] { return browser_.opened() == href; }, 2s);
        },
        60s);
  }

  TempDir profile_, data_;
  FakeBrowser browser_{profile_.path(), data_.path()};
  Child service_{
      {NODE, FEED_SERVICE_SCRIPT, FEED_SERVICE_PORT, kSnapshotRecord.json(), kStreamRecord.json()},
      {}};
};

TEST_F(DesktopFeedTest, BannerFollowsTheServiceThroughSnapshotAndStream) {
  auto program =
      StartExecutable(LOCAL_SERVICE_EXE, profile_.path(), {{"XDG_DATA_HOME", data_.path()}});
  unsigned long window = WaitForPaintedWindow(*program);
  ASSERT_NE(window, 0u);
  Geometry g = WindowGeometry(window);

  // The snapshot's answer reaches the page; the stream has sent nothing yet.
  EXPECT_TRUE(BannerShows(g, kSnapshotRecord.href))
      << "opened: " << browser_.opened() << "; stderr: " << program->stderrText();

  // An event on the open stream reaches it too.
  ASSERT_TRUE(WaitUntil([&] {
    for (const SeenRequest& request : SeenRequests(service_)) {
      if (request.path == kStreamPath) return true;
    }
    return false;
  })) << "no event stream was opened";
  service_.signal(SIGUSR2);
  EXPECT_TRUE(BannerShows(g, kStreamRecord.href)) << "opened: " << browser_.opened();

  // Both kinds of request came from the page's own origin, with the shell's product token
  // appended to the web view's User-Agent.
  std::vector<SeenRequest> seen = SeenRequests(service_);
  int snapshots = 0, streams = 0;
  for (const SeenRequest& request : seen) {
    snapshots += request.path == kSnapshotPath;
    streams += request.path == kStreamPath;
    EXPECT_EQ(request.origin, kPageOrigin) << request.path;
    EXPECT_TRUE(EndsWith(request.userAgent, kProductToken))
        << request.path << ": " << request.userAgent;
  }
  EXPECT_GE(snapshots, 1);
  EXPECT_GE(streams, 1);
  EXPECT_TRUE(program->running());
}

}  // namespace
}  // namespace shell_test
