/*
 * Tests app::App's tray lifecycle against a fake toolkit whose FakeTray records each call in a
 * journal and can fail or pause at a named step. MakeApp gives the App a factory that returns fake
 * toolkits bound to one shared tray, so the test reads the same journal the App writes to.
 * startTray builds the tray step by step and then blocks in runLoop. Tests that need a live tray
 * therefore run it on a thread of its own and wait for the runLoop entry before acting.
 * FakeContext records what the App asks of the window shell, so handler tests compare its call
 * list.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

#include "app/tray_picture.h"
#include "support/fake_tray.h"
#include "support/stderr_capture.h"

namespace {

using std::chrono::seconds;
using Journal = std::vector<std::string>;
using tray_test::FakeContext;
using tray_test::FakeTray;

// Bytes that do not decode as a picture, used for the case where decoding fails. sizeof counts the
// trailing null, so the size passed includes it.
const unsigned char kNotPng[] = "not a PNG at all";

// Defaults to the built-in picture. The factory captures the shared tray, so every toolkit the App
// makes writes to the one journal the test inspects.
std::unique_ptr<app::App> MakeApp(std::shared_ptr<FakeTray> tray,
                                  app::TrayPicture picture = {app::kTrayPicturePng,
                                                              app::kTrayPicturePngSize}) {
  return std::make_unique<app::App>([tray] { return tray_test::NewFakeToolkit(tray); }, picture);
}

// Counts exact matches only, so "setVisible:true" is not counted when looking for "setVisible" or
// for "setVisible:false".
long Count(const Journal& journal, const std::string& op) {
  return std::count(journal.begin(), journal.end(), op);
}

// Takes trayMu before reading trayHost, because the tray thread may set or clear the pointer while
// the test thread reads it.
bool HasTrayHost(app::App& app) {
  std::lock_guard<std::mutex> lock(app.trayMu);
  return app.trayHost != nullptr;
}

// Runs startTray on a thread of its own until the tray's loop runs.
class RunningTray {
 public:
  // The constructor returns only after runLoop has been entered, so the whole build is done by
  // then. The destructor joins, so every test calls shutdown inside the scope, because startTray
  // returns only after its loop ends.
  RunningTray(app::App& app, FakeTray& tray) : thread_([&app] { app.startTray(); }) {
    EXPECT_TRUE(tray.waitForEntry("runLoop", seconds(5)));
  }
  ~RunningTray() { thread_.join(); }

 private:
  std::thread thread_;
};

// A fresh App has no context, no host and an unlocked mutex. A successful try_lock proves the
// mutex is unlocked, and the unlock that follows leaves it that way for destruction.
TEST(NewAppTest, MakesAnEmptyApp) {
  auto app = app::NewApp();
  EXPECT_EQ(app->ctx, nullptr);
  EXPECT_EQ(app->trayHost, nullptr);
  EXPECT_TRUE(app->trayMu.try_lock());
  app->trayMu.unlock();
}

// With no host built, shutdown must touch neither the tray nor the context it is given: both
// recordings stay empty.
TEST(AppLifecycleTest, ShutdownWithoutTrayHostClosesNothing) {
  auto tray = std::make_shared<FakeTray>();
  auto app = MakeApp(tray);
  FakeContext ctx;
  app->shutdown(&ctx);
  EXPECT_TRUE(tray->journal().empty());
  EXPECT_TRUE(ctx.calls().empty());
}

TEST(AppLifecycleTest, BuildsTheTrayInOrderAndShutdownClosesItsHost) {
  auto tray = std::make_shared<FakeTray>();
  auto app = MakeApp(tray);
  FakeContext ctx;
  app->ctx = &ctx;
  tray_test::StderrCapture capture;
  {
    RunningTray running(*app, *tray);
    EXPECT_TRUE(HasTrayHost(*app));
    // The full build order: host, icon, notify icon, then the icon, tooltip, both menu entries and
    // visibility are set on it, then both handlers are installed, and only then does the loop run.
    EXPECT_EQ(tray->journal(),
              (Journal{"createHost", "createIcon", "createNotifyIcon", "setIcon",
                       "setTooltip:Quoravel", "appendMenuEntry:显示主页面", "appendMenuEntry:退出",
                       "setVisible:true", "setMouseUpHandler", "setHeldHandler", "runLoop"}));
    // Once the build completes on the fake, the shell is told the window may hide. The next checks
    // confirm the built-in picture decodes to 128 by 128.
    EXPECT_TRUE(ctx.hideable());
    EXPECT_EQ(tray->iconWidth, 128);
    EXPECT_EQ(tray->iconHeight, 128);

    // A null context is enough: the host is closed and cleared before the scope's join waits for
    // the tray thread.
    app->shutdown(nullptr);
    EXPECT_FALSE(HasTrayHost(*app));
  }
  const Journal journal = tray->journal();
  // Closing ends the loop, and the teardown then runs in a fixed order: close, notify icon
  // release, host release, toolkit end. These are the last four journal entries.
  EXPECT_EQ(Journal(journal.end() - 4, journal.end()),
            (Journal{"close", "notifyIcon.release", "host.release", "toolkit.end"}));
  // A successful build logs nothing at all.
  EXPECT_EQ(capture.text(), "");
}

TEST(AppLifecycleTest, StartupStoresContextAndReturnsBeforeTheTrayExists) {
  auto tray = std::make_shared<FakeTray>();
  // Holds the fake at createHost so the test can look at the App while its tray is still being
  // built.
  tray->holdAt = "createHost";
  auto app = MakeApp(tray);
  FakeContext ctx;

  // startup returns while the tray is held at its first step. This shows the tray is built on
  // another thread, with the context stored first.
  app->startup(&ctx);
  EXPECT_EQ(app->ctx, &ctx);
  EXPECT_TRUE(tray->waitForEntry("createHost", seconds(5)));
  EXPECT_FALSE(HasTrayHost(*app));

  tray->release_hold();
  ASSERT_TRUE(tray->waitForEntry("runLoop", seconds(5)));
  app->shutdown(&ctx);
  // The tray thread is detached; the App must outlive it.
  EXPECT_TRUE(tray->waitForEntry("toolkit.end", seconds(5)));
}

TEST(AppLifecycleTest, ShutdownWhileTheTrayIsBuildingReturnsAtOnce) {
  auto tray = std::make_shared<FakeTray>();
  // Holds the build after the host exists but before it is complete, which is when shutdown
  // arrives.
  tray->holdAt = "createNotifyIcon";
  auto app = MakeApp(tray);
  FakeContext ctx;
  app->ctx = &ctx;
  std::thread trayThread([&app] { app->startTray(); });
  ASSERT_TRUE(tray->waitForEntry("createNotifyIcon", seconds(5)));

  // Shutdown here returns without closing anything, since the close journal entry stays absent.
  app->shutdown(nullptr);
  EXPECT_EQ(Count(tray->journal(), "close"), 0);

  // In the program the process ends here; the test lets the tray finish instead.
  tray->release_hold();
  ASSERT_TRUE(tray->waitForEntry("runLoop", seconds(5)));
  // Only this second shutdown, after runLoop started, ends the loop so the thread can be joined.
  app->shutdown(nullptr);
  trayThread.join();
}

TEST(AppLifecycleTest, AnIconNoNotificationAreaTookIsKeptAndTheWindowMinimisesUntilOneDoes) {
  auto tray = std::make_shared<FakeTray>();
  // The notify-icon step reports a failure, but the fake keeps the icon as if no panel had taken
  // it yet. The App logs the failure once and carries on to runLoop.
  tray->failAt = "createNotifyIcon";
  tray->keepIconOnFailure = true;
  auto app = MakeApp(tray);
  FakeContext ctx;
  app->ctx = &ctx;
  tray_test::StderrCapture capture;
  {
    RunningTray running(*app, *tray);
    EXPECT_TRUE(HasTrayHost(*app));
    // One entry: a date-time stamp, the notify-icon failure message, then the fake's error text,
    // which spans two lines.
    const std::regex entry(
        R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} 创建系统托盘失败: refused\nat the second line\n$)");
    EXPECT_TRUE(std::regex_match(capture.text(), entry)) << capture.text();
    EXPECT_EQ(Count(tray->journal(), "setVisible:true"), 1);
    // With no panel holding the icon, the window must not be hideable.
    EXPECT_FALSE(ctx.hideable());

    // A panel appears and takes the icon, then goes away again.
    tray->held(true);
    // The held callback toggles hideability both ways, following whether a panel holds the icon.
    EXPECT_TRUE(ctx.hideable());
    tray->held(false);
    EXPECT_FALSE(ctx.hideable());
    app->shutdown(&ctx);
  }
}

struct FailingStep {
  const char* name;
  const char* failAt;  // empty: the picture itself is broken
  const char* message;
  // The .release journal entries expected just before toolkit.end, in order.
  Journal releases;
};

class FailingStepTest : public testing::TestWithParam<FailingStep> {};

TEST_P(FailingStepTest, LogsOneEntryAndReleasesWhatWasMade) {
  const FailingStep& step = GetParam();
  auto tray = std::make_shared<FakeTray>();
  tray->failAt = step.failAt;
  // An empty failAt means no toolkit step fails; the undecodable bytes are passed as the picture
  // instead.
  auto app = *step.failAt ? MakeApp(tray) : MakeApp(tray, {kNotPng, sizeof kNotPng});

  tray_test::StderrCapture capture;
  app->startTray();

  const std::string log = capture.text();
  const std::string expected =
      std::string(step.message) + (*step.failAt ? "refused\nat the second line\n" : "");
  const std::regex stamp(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  // The stamp "YYYY/MM/DD HH:MM:SS " is 4+1+2+1+2+1+8+1 = 20 characters, so the message starts at
  // index 20.
  ASSERT_GE(log.size(), 20u);
  EXPECT_TRUE(std::regex_search(log.substr(0, 20), stamp)) << log;
  // Toolkit failures end with the fake's fixed two-line error text. The decoder's text is not
  // fixed, so it only has to be non-empty and keep the entry on a single line.
  if (*step.failAt) {
    EXPECT_EQ(log.substr(20), expected);
  } else {
    EXPECT_EQ(log.substr(20, expected.size()), expected);
    EXPECT_GT(log.size(), 20 + expected.size() + 1) << "the decoder's error text is missing";
    EXPECT_EQ(log.find('\n'), log.size() - 1);
  }

  Journal journal = tray->journal();
  ASSERT_EQ(journal.back(), "toolkit.end");
  journal.pop_back();
  Journal tail;
  // Peels the trailing .release entries off the end, inserting at the front to keep their order.
  while (!journal.empty() && journal.back().find(".release") != std::string::npos) {
    tail.insert(tail.begin(), journal.back());
    journal.pop_back();
  }
  EXPECT_EQ(tail, step.releases);
  EXPECT_EQ(Count(journal, "runLoop"), 0);

  // A failed build leaves no host, so the later shutdown closes nothing.
  EXPECT_FALSE(HasTrayHost(*app));
  app->shutdown(nullptr);
  EXPECT_EQ(Count(tray->journal(), "close"), 0);
}

// Steps that fail before the notify icon exists release only the host. From setIcon on, the notify
// icon exists and is released first.
const Journal kHostOnly{"host.release"};
const Journal kIconThenHost{"notifyIcon.release", "host.release"};

INSTANTIATE_TEST_SUITE_P(
    Steps, FailingStepTest,
    testing::Values(
        FailingStep{"CreateHost", "createHost", "创建托盘宿主失败: ", {}},
        FailingStep{"DecodePicture", "", "读取托盘图标失败: ", kHostOnly},
        FailingStep{"CreateIcon", "createIcon", "创建托盘图标失败: ", kHostOnly},
        FailingStep{"CreateNotifyIcon", "createNotifyIcon", "创建系统托盘失败: ", kHostOnly},
        FailingStep{"SetIcon", "setIcon", "设置托盘图标失败: ", kIconThenHost},
        FailingStep{"SetTooltip", "setTooltip", "设置托盘提示失败: ", kIconThenHost},
        FailingStep{"AppendShowEntry", "appendMenuEntry:显示主页面",
                    "添加显示菜单失败: ", kIconThenHost},
        FailingStep{"AppendQuitEntry", "appendMenuEntry:退出", "添加退出菜单失败: ", kIconThenHost},
        FailingStep{"ShowIcon", "setVisible", "显示系统托盘失败: ", kIconThenHost}),
    [](const testing::TestParamInfo<FailingStep>& info) { return std::string(info.param.name); });

struct MouseCase {
  const char* name;
  int button;
  Journal calls;
};

class MouseUpTest : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseUpTest, OnlyTheLeftButtonShowsTheWindow) {
  auto app = MakeApp(std::make_shared<FakeTray>());
  FakeContext ctx;
  app->ctx = &ctx;
  // The coordinates are ignored. Button 1 is the only one that unminimises and then shows; buttons
  // 0, 2 and 3 record nothing.
  app->handleTrayMouseUp(10, 20, GetParam().button);
  EXPECT_EQ(ctx.calls(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MouseUpTest,
                         testing::Values(MouseCase{"Left", 1, {"unminimise", "show"}},
                                         MouseCase{"Right", 2, {}}, MouseCase{"None", 0, {}},
                                         MouseCase{"Middle", 3, {}}),
                         [](const testing::TestParamInfo<MouseCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TrayHandlersTest, MenuEntriesAndMouseHandlerReachTheShell) {
  auto tray = std::make_shared<FakeTray>();
  auto app = MakeApp(tray);
  FakeContext ctx;
  app->ctx = &ctx;
  {
    RunningTray running(*app, *tray);
    ASSERT_EQ(tray->entries.size(), 2u);
    // Entry 0 is the show entry and entry 1 the quit entry. Running their recorded click handlers
    // does what a click would do, and the context's calls accumulate across the steps.
    for (const auto& handler : tray->entries[0].onClick) handler();
    EXPECT_EQ(ctx.calls(), (Journal{"unminimise", "show"}));
    for (const auto& handler : tray->entries[1].onClick) handler();
    EXPECT_EQ(ctx.calls(), (Journal{"unminimise", "show", "quit"}));
    // These calls go through the mouse-up handler the App installed on the fake. The left button
    // adds unminimise and show; the right button adds nothing.
    tray->mouseUp(5, 5, 1);
    tray->mouseUp(5, 5, 2);
    EXPECT_EQ(ctx.calls(), (Journal{"unminimise", "show", "quit", "unminimise", "show"}));
    app->shutdown(&ctx);
  }
}

TEST(TrayHandlersTest, ShowMainWindowUnminimisesThenShows) {
  auto app = MakeApp(std::make_shared<FakeTray>());
  FakeContext ctx;
  app->ctx = &ctx;
  // showMainWindow unminimises before it shows, and quitFromTray adds only quit.
  app->showMainWindow();
  app->quitFromTray();
  EXPECT_EQ(ctx.calls(), (Journal{"unminimise", "show", "quit"}));
}

}  // namespace
