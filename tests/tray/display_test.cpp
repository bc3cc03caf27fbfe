// The real program's tray under Xvfb, on a private bus with a test watcher, each program with its
// own profile folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <optional>
#include <regex>
#include <thread>

#include "support/private_bus.h"
#include "support/test_watcher.h"
#include "tests/shell/display/page_input.h"
#include "tests/shell/display/program.h"

namespace {

using shell_test::Child;
using shell_test::TempDir;
using shell_test::WaitUntil;
using tray_test::TestWatcher;
using namespace std::chrono_literals;

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

class ProgramTrayTest : public testing::Test {
 protected:
  // One bus per suite with a fresh watcher per test. Programs reach the bus through their own
  // environment, not through this process's.
  static void SetUpTestSuite() { bus_ = new tray_test::PrivateBus(); }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
  }
  void SetUp() override { watcher_ = std::make_unique<TestWatcher>(bus_->address()); }

  std::unique_ptr<Child> start(const TempDir& configHome,
                               std::map<std::string, std::string> moreEnv = {}) {
    // map::insert does not overwrite, so a key already in moreEnv keeps its value.
    moreEnv.insert({{"XDG_CONFIG_HOME", configHome.path()},
                    {"DBUS_SESSION_BUS_ADDRESS", bus_->address()},
                    {"NO_AT_BRIDGE", "1"}});
    return std::make_unique<Child>(std::vector<std::string>{QUORAVEL_EXE}, moreEnv);
  }

  // The item of the one program started so far. It answers only once the tray is complete, and
  // by then the shell knows that a panel holds the icon, so that hiding the window is safe.
  std::string waitForItem(Child& program, TestWatcher& watcher) {
    // 30 s allows for the program starting and building its tray. On timeout it returns an empty
    // item, which callers assert against.
    const bool registered = watcher.waitForItems(1, 30s);
    EXPECT_TRUE(registered) << "no item registered; stderr: " << program.stderrText();
    if (!registered) return "";
    const std::string item = watcher.items()[0];
    g_autoptr(GVariant) status =
        watcher.property(item, kItemPath, kItemInterface, "Status", nullptr);
    // A null Status means the item registered but does not answer yet.
    EXPECT_NE(status, nullptr);
    return item;
  }
  std::string waitForItem(Child& program) { return waitForItem(program, *watcher_); }

  static bool windowViewable(Child& program) {
    // FindWindow gives 0 while the process has no window.
    const unsigned long window = shell_test::FindWindow(program.pid());
    return window != 0 && shell_test::WindowGeometry(window).viewable;
  }

  // The icon's show reaches the main thread in two steps (restore, then show and focus); the
  // window is back once the last has given it the keyboard focus.
  bool waitUntilBack(unsigned long window) {
    return WaitUntil([&] {
      return shell_test::WindowGeometry(window).viewable && shell_test::FocusedWindow() == window;
    });
  }

  static bool hide(Child& program, unsigned long window) {
    // A close request, not a kill: while a panel holds the icon the program hides its window, and
    // this waits until it is no longer viewable.
    shell_test::SendCloseRequest(window);
    return WaitUntil([&] { return !windowViewable(program); });
  }

  void call(const std::string& item, const char* path, const char* interface, const char* method,
            GVariant* parameters, TestWatcher* watcher = nullptr) {
    g_autoptr(GError) error = nullptr;
    // Uses the fixture's watcher unless one is passed, for items registered with a watcher that
    // started later.
    g_autoptr(GVariant) reply = (watcher ? watcher : watcher_.get())
                                    ->call(item, path, interface, method, parameters, &error);
    // An ASSERT in a helper returns only from the helper, so the test goes on after a failed call.
    ASSERT_NE(reply, nullptr) << method << ": " << error->message;
  }

  void clickMenu(const std::string& item, int id) {
    call(item, kMenuPath, kMenuInterface, "Event",
         g_variant_new("(isvu)", id, "clicked", g_variant_new_string(""), 0u));
  }

  std::vector<std::string> menuLabels(const std::string& item) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        watcher_->call(item, kMenuPath, kMenuInterface, "GetLayout",
                       g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), &error);
    std::vector<std::string> labels;
    // A failed call returns the error text as the only label, so the comparison shows it.
    if (!reply) return {error->message};
    // Child 1 of the reply is the root node, and its child 2 is the list of boxed entries.
    g_autoptr(GVariant) layout = g_variant_get_child_value(reply, 1);
    g_autoptr(GVariant) children = g_variant_get_child_value(layout, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
      g_autoptr(GVariant) boxed = g_variant_get_child_value(children, i);
      g_autoptr(GVariant) child = g_variant_get_variant(boxed);
      g_autoptr(GVariant) props = g_variant_get_child_value(child, 1);
      const char* label = "";
      g_variant_lookup(props, "label", "&s", &label);
      labels.emplace_back(label);
    }
    return labels;
  }

  static tray_test::PrivateBus* bus_;
  std::unique_ptr<TestWatcher> watcher_;
};

tray_test::PrivateBus* ProgramTrayTest::bus_ = nullptr;

TEST_F(ProgramTrayTest, ItemShowsTooltipPictureAndMenuAndQuitEndsWithStatusZero) {
  TempDir config;
  auto program = start(config);
  const std::string item = waitForItem(*program);
  ASSERT_FALSE(item.empty());

  g_autoptr(GVariant) tooltip =
      watcher_->property(item, kItemPath, kItemInterface, "ToolTip", nullptr);
  ASSERT_NE(tooltip, nullptr);
  const char* title = nullptr;
  g_variant_get_child(tooltip, 2, "&s", &title);
  EXPECT_STREQ(title, "Quoravel");

  g_autoptr(GVariant) pixmaps =
      watcher_->property(item, kItemPath, kItemInterface, "IconPixmap", nullptr);
  ASSERT_NE(pixmaps, nullptr);
  ASSERT_EQ(g_variant_n_children(pixmaps), 1u);
  gint32 width = 0, height = 0;
  g_autoptr(GVariant) bytes = nullptr;
  g_variant_get_child(pixmaps, 0, "(ii@ay)", &width, &height, &bytes);
  EXPECT_EQ(width, 128);
  EXPECT_EQ(height, 128);
  // 128*128*4 = 65536 bytes of pixel data.
  EXPECT_EQ(g_variant_n_children(bytes), 128u * 128u * 4u);

  EXPECT_EQ(menuLabels(item), (std::vector<std::string>{"显示主页面", "退出"}));

  // Id 2 is the quit entry: it must end the program with status 0.
  clickMenu(item, 2);
  EXPECT_EQ(program->waitExit(20s), 0) << program->stderrText();
}

TEST_F(ProgramTrayTest, ActivateAndShowEntryBringTheHiddenWindowBack) {
  TempDir config;
  auto program = start(config);
  const std::string item = waitForItem(*program);
  ASSERT_FALSE(item.empty());
  ASSERT_TRUE(WaitUntil([&] { return windowViewable(*program); })) << program->stderrText();

  const unsigned long window = shell_test::FindWindow(program->pid());
  // The first round brings the window back by Activate, the second by the show entry.
  ASSERT_TRUE(hide(*program, window));
  call(item, kItemPath, kItemInterface, "Activate", g_variant_new("(ii)", 5, 5));
  EXPECT_TRUE(waitUntilBack(window));

  ASSERT_TRUE(hide(*program, window));
  clickMenu(item, 1);
  EXPECT_TRUE(waitUntilBack(window));

  // A right click only opens the menu, which the panel draws: the hidden window stays hidden.
  ASSERT_TRUE(hide(*program, window));
  call(item, kItemPath, kItemInterface, "ContextMenu", g_variant_new("(ii)", 5, 5));
  // ContextMenu gets 1.5 s in which the window must not come back.
  EXPECT_FALSE(WaitUntil([&] { return windowViewable(*program); }, 1500ms));
  EXPECT_TRUE(program->running());
}

// The window appears with the icon's one show, so a close request that comes as soon as it shows
// is the last word, even where the tray thread is held up between the steps of its show.
TEST_F(ProgramTrayTest, ACloseRequestAsSoonAsTheIconHasShownTheWindowHidesItForGood) {
  TempDir config;
  // Preloads SLOW_HANDOFF into the program so its tray thread is held up between the steps of the
  // show.
  auto program = start(config, {{"LD_PRELOAD", SLOW_HANDOFF}});
  const std::string item = waitForItem(*program);
  ASSERT_FALSE(item.empty());
  const unsigned long window = shell_test::WaitForPaintedWindow(*program);
  ASSERT_NE(window, 0u);

  ASSERT_TRUE(hide(*program, window));
  call(item, kItemPath, kItemInterface, "Activate", g_variant_new("(ii)", 5, 5));
  ASSERT_TRUE(WaitUntil([&] { return shell_test::WindowGeometry(window).viewable; }));
  // The close request goes as soon as the window is viewable. A late second step of the show would
  // make it viewable again within the 1.5 s that follow.
  shell_test::SendCloseRequest(window);
  EXPECT_TRUE(WaitUntil([&] { return !shell_test::WindowGeometry(window).viewable; }));
  EXPECT_FALSE(WaitUntil([&] { return shell_test::WindowGeometry(window).viewable; }, 1500ms))
      << "the close request was undone";
  EXPECT_TRUE(program->running());
}

TEST_F(ProgramTrayTest, CloseRequestAndHideButtonHideTheWindowWhileAPanelHoldsTheIcon) {
  TempDir config;
  auto program = start(config);
  const std::string item = waitForItem(*program);
  ASSERT_FALSE(item.empty());
  const unsigned long window = shell_test::WaitForPaintedWindow(*program);
  ASSERT_NE(window, 0u);

  // Both ways of hiding are used in turn on the same window. Each is followed by Activate, which
  // brings the window back for the next.
  for (const char* how : {"close request", "hide button"}) {
    if (std::string(how) == "close request") {
      shell_test::SendCloseRequest(window);
    } else {
      shell_test::ClickHideButton(window);
    }
    EXPECT_TRUE(WaitUntil([&] { return !shell_test::WindowGeometry(window).viewable; })) << how;
    EXPECT_TRUE(program->running()) << how;
    // The same window id after hiding shows the window was unmapped, not destroyed and made again.
    EXPECT_EQ(shell_test::FindWindow(program->pid()), window) << how << ": destroyed, not hidden";

    call(item, kItemPath, kItemInterface, "Activate", g_variant_new("(ii)", 5, 5));
    EXPECT_TRUE(waitUntilBack(window)) << how;
  }
}

TEST_F(ProgramTrayTest, AWatcherThatStartsAfterTheProgramGetsTheItemAndTheLogSaysSoOnce) {
  // No watcher exists when the program starts, so creating the notify icon fails and is logged.
  watcher_.reset();
  TempDir config;
  auto program = start(config);
  ASSERT_TRUE(WaitUntil([&] { return windowViewable(*program); })) << program->stderrText();
  // Waits for that entry before the late watcher appears, so the failure has certainly happened
  // first.
  ASSERT_TRUE(WaitUntil(
      [&] { return program->stderrText().find("创建系统托盘失败: ") != std::string::npos; }));

  TestWatcher late(bus_->address());
  const std::string item = waitForItem(*program, late);
  ASSERT_FALSE(item.empty());
  const unsigned long window = shell_test::FindWindow(program->pid());
  ASSERT_TRUE(hide(*program, window));
  call(item, kItemPath, kItemInterface, "Activate", g_variant_new("(ii)", 5, 5), &late);
  EXPECT_TRUE(waitUntilBack(window));

  const std::string log = program->stderrText();
  const std::regex entry(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} 创建系统托盘失败: )");
  const auto found =
      std::distance(std::sregex_iterator(log.begin(), log.end(), entry), std::sregex_iterator());
  // One entry only: the later registration does not log the failure again.
  EXPECT_EQ(found, 1) << log;
}

TEST_F(ProgramTrayTest, ARestartedWatcherGetsTheItemBack) {
  TempDir config;
  auto program = start(config);
  const std::string item = waitForItem(*program);
  ASSERT_FALSE(item.empty());

  watcher_.reset();
  watcher_ = std::make_unique<TestWatcher>(bus_->address());
  // Gives the running program 10 s to register its item again with the new watcher, under the same
  // name.
  ASSERT_TRUE(watcher_->waitForItems(1, 10s)) << program->stderrText();
  EXPECT_EQ(watcher_->items()[0], item);
  g_autoptr(GVariant) status =
      watcher_->property(item, kItemPath, kItemInterface, "Status", nullptr);
  ASSERT_NE(status, nullptr);
  EXPECT_STREQ(g_variant_get_string(status, nullptr), "Active");
}

TEST_F(ProgramTrayTest, TwoProcessesEachHaveTheirOwnItem) {
  TempDir firstConfig, secondConfig;
  auto first = start(firstConfig);
  auto second = start(secondConfig);
  ASSERT_TRUE(watcher_->waitForItems(2, 30s)) << first->stderrText() << second->stderrText();
  const std::vector<std::string> items = watcher_->items();
  ASSERT_NE(items[0], items[1]);

  // Each item belongs to one of the two processes; quitting one leaves the other's.
  std::map<pid_t, std::string> itemOf;
  for (const std::string& item : items) {
    // Asks the bus daemon which process owns each item's connection, building a map from pid to
    // item.
    g_autoptr(GVariant) reply =
        watcher_->call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "GetConnectionUnixProcessID", g_variant_new("(s)", item.c_str()), nullptr);
    ASSERT_NE(reply, nullptr);
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    itemOf[static_cast<pid_t>(pid)] = item;
  }
  ASSERT_EQ(itemOf.count(first->pid()), 1u);
  ASSERT_EQ(itemOf.count(second->pid()), 1u);

  // Quits the first program through its own menu. The second's item must stay owned and still list
  // both entries.
  clickMenu(itemOf[first->pid()], 2);
  EXPECT_EQ(first->waitExit(20s), 0);
  EXPECT_TRUE(WaitUntil([&] { return !watcher_->nameHasOwner(itemOf[first->pid()]); }));
  EXPECT_TRUE(second->running());
  EXPECT_TRUE(watcher_->nameHasOwner(itemOf[second->pid()]));
  EXPECT_EQ(menuLabels(itemOf[second->pid()]), (std::vector<std::string>{"显示主页面", "退出"}));
}

// A bus that stops answering (its daemon stopped) must not keep the program from ending.
class StalledBusTest : public testing::TestWithParam<const char*> {
 protected:
  // A bus per test, because pausing it stalls everything on it. The watcher is built after the
  // bus, following member order.
  tray_test::PrivateBus bus_;
  TestWatcher watcher_{bus_.address()};
  TempDir config_;
};

TEST_P(StalledBusTest, QuitEndsTheProgramWithStatusZeroAnyway) {
  Child program({QUORAVEL_EXE}, {{"XDG_CONFIG_HOME", config_.path()},
                                 {"DBUS_SESSION_BUS_ADDRESS", bus_.address()},
                                 {"NO_AT_BRIDGE", "1"}});
  ASSERT_TRUE(watcher_.waitForItems(1, 30s)) << program.stderrText();
  const std::string item = watcher_.items()[0];
  ASSERT_TRUE(WaitUntil([&] {
    const unsigned long window = shell_test::FindWindow(program.pid());
    return window != 0 && shell_test::WindowGeometry(window).viewable;
  })) << program.stderrText();

  // Many large answers under way: a bus that stops reading leaves them unwritten.
  std::atomic<int> answers{0};
  g_autoptr(GError) error = nullptr;
  // A connection of its own, used only to send requests and count the replies to them.
  g_autoptr(GDBusConnection) asker = g_dbus_connection_new_for_address_sync(
      bus_.address().c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_NE(asker, nullptr) << error->message;
  // The filter counts incoming method returns through an atomic, since it may run off the test
  // thread. It passes every message on unchanged.
  g_dbus_connection_add_filter(
      asker,
      [](GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer count) {
        if (incoming &&
            g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_RETURN) {
          ++*static_cast<std::atomic<int>*>(count);
        }
        return message;
      },
      &answers, nullptr);
  const std::string how = GetParam();
  // Sends without waiting for replies, so hundreds of calls can be under way at once.
  auto send = [&](const char* path, const char* interface, const char* method, GVariant* body) {
    g_autoptr(GDBusMessage) message =
        g_dbus_message_new_method_call(item.c_str(), path, interface, method);
    g_dbus_message_set_body(message, body);
    return g_dbus_connection_send_message(asker, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr,
                                          &error);
  };
  // "退出" first: its answer, then one of the others, shows that the program has it.
  if (how == "menu") {
    ASSERT_TRUE(send(kMenuPath, kMenuInterface, "Event",
                     g_variant_new("(isvu)", 2, "clicked", g_variant_new_string(""), 0u)))
        << error->message;
  }
  // 400 requests for the full pixmap, each answer over 64 KiB of pixel data. That is far more than
  // a bus that stops reading will take.
  for (int i = 0; i < 400; ++i) {
    ASSERT_TRUE(send(kItemPath, "org.freedesktop.DBus.Properties", "Get",
                     g_variant_new("(ss)", kItemInterface, "IconPixmap")))
        << error->message;
  }
  // Stopped as soon as the answers flow, while most are still to be written. "退出" may end the
  // program before a second answer: then there is nothing left to stall, and its status counts.
  const auto limit = std::chrono::steady_clock::now() + 20s;
  while (answers < 2 && program.running() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(answers >= 2 || (how == "menu" && !program.running()))
      << answers << " answers; stderr: " << program.stderrText();
  // With the bus no longer reading, the program must still exit within 10 s. resume comes after,
  // so the bus can be torn down.
  bus_.pause();
  // In the menu case the quit event already sent is the way out; the other cases send the named
  // signal.
  if (how != "menu") program.signal(how == "SIGINT" ? SIGINT : SIGTERM);
  const auto status = program.waitExit(10s);
  bus_.resume();
  EXPECT_EQ(status, 0) << program.stderrText();
}

INSTANTIATE_TEST_SUITE_P(Ways, StalledBusTest, testing::Values("menu", "SIGINT", "SIGTERM"),
                         [](const auto& info) { return std::string(info.param); });

// Once the page has been given up, the message is the way out: answering it ends the program as a
// failed run, with and without a panel that holds the icon.
struct WayOut {
  const char* name;
  bool panel;
  bool closeRequest;  // otherwise Return, which takes the message's OK
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class PageGivenUpTest : public testing::TestWithParam<WayOut> {
 protected:
  tray_test::PrivateBus bus_;
  TempDir config_;
};

TEST_P(PageGivenUpTest, TheMessageEndsTheProgramAsAFailedRun) {
  std::optional<TestWatcher> watcher;
  // Without a watcher no panel holds the icon.
  if (GetParam().panel) watcher.emplace(bus_.address());
  Child program({QUORAVEL_EXE}, {{"XDG_CONFIG_HOME", config_.path()},
                                 {"DBUS_SESSION_BUS_ADDRESS", bus_.address()},
                                 {"NO_AT_BRIDGE", "1"}});
  if (watcher) {
    ASSERT_TRUE(watcher->waitForItems(1, 30s)) << program.stderrText();
  }
  const unsigned long window = shell_test::WaitForPaintedWindow(program);
  ASSERT_NE(window, 0u);
  // An empty result means the page was given up as the helper intended.
  const std::string failure = shell_test::EndThePageUntilGivenUp(program, window);
  ASSERT_EQ(failure, "");

  unsigned long message = 0;
  ASSERT_TRUE(WaitUntil([&] {
    // The message is the program's window titled "Error", once it is viewable.
    message = shell_test::FindWindow(program.pid(), "Error");
    return message != 0 && shell_test::WindowGeometry(message).viewable;
  })) << program.stderrText();
  EXPECT_TRUE(program.running());
  if (GetParam().closeRequest) {
    shell_test::SendCloseRequest(message);
  } else {
    // Without a window manager the keyboard follows the pointer.
    const shell_test::Geometry at = shell_test::WindowGeometry(message);
    // Moves the pointer to the message's centre and presses Return there.
    shell_test::Xdotool("mousemove " + std::to_string(at.x + at.width / 2) + " " +
                        std::to_string(at.y + at.height / 2) + " key Return");
  }
  // Either way out ends the run with status 1, and the page-lost text appears exactly once.
  EXPECT_EQ(program.waitExit(5s), 1) << program.stderrText();
  EXPECT_EQ(shell_test::Occurrences(program.stderrText(), shell_test::kPageLost), 1u)
      << program.stderrText();
  // What was typed before the page was given up stays stored.
  EXPECT_NE(shell_test::StoredTwoMarketDraft(config_.path()).find("\"upperStake\":\"1"),
            std::string::npos)
      << shell_test::StoredTwoMarketDraft(config_.path());
}

INSTANTIATE_TEST_SUITE_P(Ways, PageGivenUpTest,
                         testing::Values(WayOut{"NoPanelReturn", false, false},
                                         WayOut{"NoPanelCloseRequest", false, true},
                                         WayOut{"PanelReturn", true, false},
                                         WayOut{"PanelCloseRequest", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
