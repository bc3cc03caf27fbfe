// The tray against a real private session bus, with a test watcher in place of a desktop panel.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <future>
#include <regex>
#include <thread>

#include "app/app.h"
#include "app/tray_picture.h"
#include "platform/tray.h"
#include "support/fake_tray.h"
#include "support/private_bus.h"
#include "support/stderr_capture.h"
#include "support/test_watcher.h"

namespace {

using namespace std::chrono_literals;
using tray_test::FakeContext;
using tray_test::TestWatcher;
using Calls = std::vector<std::string>;

// The object paths and interface names the item and its menu are served at. Every watcher call and
// property read below addresses them.
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// Polls pred every 10 ms until it holds, or returns false once the timeout has passed. Handler
// effects arrive on the tray thread after the bus reply, so they have to be polled for.
template <typename Pred>
bool Eventually(Pred pred, std::chrono::milliseconds timeout = 5s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Used to build an over-long tooltip. "显" is one character but three UTF-8 bytes, which separates
// a character limit from a byte limit.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Uses the real platform toolkit, so the item is served on whatever bus DBUS_SESSION_BUS_ADDRESS
// names.
std::unique_ptr<app::App> RealApp() {
  return std::make_unique<app::App>(
      platform::NewTrayToolkit, app::TrayPicture{app::kTrayPicturePng, app::kTrayPicturePngSize});
}

bool HasTrayHost(app::App& app) {
  std::lock_guard<std::mutex> lock(app.trayMu);
  return app.trayHost != nullptr;
}

class BusTest : public testing::Test {
 protected:
  // One private bus for the whole suite. The session bus variable is pointed at it before any App
  // connects, since the real toolkit finds its bus through that variable, as
  // WithoutABusTheHostFails shows.
  static void SetUpTestSuite() {
    bus_ = new tray_test::PrivateBus();
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
  }
  static tray_test::PrivateBus* bus_;
};

tray_test::PrivateBus* BusTest::bus_ = nullptr;

// The real App with the real toolkit, its tray on a thread of its own, registered with a watcher.
class RunningTrayTest : public BusTest {
 protected:
  // Waits for the item to register and then for trayHost to be set, so each test starts with the
  // tray fully built. TearDown's shutdown ends runLoop, which lets the join return.
  void SetUp() override {
    watcher_ = std::make_unique<TestWatcher>(bus_->address());
    app_ = RealApp();
    app_->ctx = &ctx_;
    tray_ = std::thread([this] { app_->startTray(); });
    ASSERT_TRUE(watcher_->waitForItems(1));
    item_ = watcher_->items()[0];
    ASSERT_TRUE(Eventually([this] { return HasTrayHost(*app_); }));
  }
  void TearDown() override {
    app_->shutdown(&ctx_);
    tray_.join();
  }

  // Returns a new reference that the caller wraps in g_autoptr. On failure it records a non-fatal
  // failure with the error text and returns null.
  GVariant* itemProperty(const char* name) {
    g_autoptr(GError) error = nullptr;
    GVariant* value = watcher_->property(item_, kItemPath, kItemInterface, name, &error);
    EXPECT_NE(value, nullptr) << name << ": " << (error ? error->message : "");
    return value;
  }

  GVariant* callMenu(const char* method, GVariant* parameters, GError** error) {
    return watcher_->call(item_, kMenuPath, kMenuInterface, method, parameters, error);
  }

  std::unique_ptr<TestWatcher> watcher_;
  std::unique_ptr<app::App> app_;
  FakeContext ctx_;
  std::thread tray_;
  std::string item_;
};

struct PropertyCase {
  const char* name;
  const char* printed;  // g_variant_print of the value; null: checked elsewhere
};

// Every property of the item's interface, with its empty value where the item has none: hosts
// ask for each of them, by Get or by GetAll.
const PropertyCase kItemProperties[] = {
    {"Category", "'ApplicationStatus'"},
    {"Id", "'" QUORAVEL_APP_ID "'"},
    {"Title", "'Quoravel'"},
    {"Status", "'Active'"},
    {"WindowId", "0"},
    {"IconName", "''"},
    {"IconThemePath", "''"},
    {"IconPixmap", nullptr},
    {"OverlayIconName", "''"},
    {"OverlayIconPixmap", "@a(iiay) []"},
    {"AttentionIconName", "''"},
    {"AttentionIconPixmap", "@a(iiay) []"},
    {"AttentionMovieName", "''"},
    {"ToolTip", "('', @a(iiay) [], 'Quoravel', '')"},
    {"ItemIsMenu", "false"},
    {"Menu", "objectpath '/MenuBar'"},
};

TEST_F(RunningTrayTest, ItemAnswersEveryPropertyByGetAndGetAll) {
  g_autoptr(GError) error = nullptr;
  // GetAll returns a single a{sv} dictionary. Its first child is unpacked and then looked up by
  // name.
  g_autoptr(GVariant) all = watcher_->call(item_, kItemPath, "org.freedesktop.DBus.Properties",
                                           "GetAll", g_variant_new("(s)", kItemInterface), &error);
  ASSERT_NE(all, nullptr) << error->message;
  g_autoptr(GVariant) values = g_variant_get_child_value(all, 0);
  // GetAll must list exactly the table's properties: no more and none missing.
  EXPECT_EQ(g_variant_n_children(values), std::size(kItemProperties));
  for (const PropertyCase& p : kItemProperties) {
    g_autoptr(GVariant) value = itemProperty(p.name);
    g_autoptr(GVariant) listed = g_variant_lookup_value(values, p.name, nullptr);
    ASSERT_NE(value, nullptr) << p.name;
    ASSERT_NE(listed, nullptr) << p.name << " is missing from GetAll";
    // Get and GetAll must agree on each value. Values are then compared as printed with type
    // annotations, so an empty array keeps its element type.
    EXPECT_TRUE(g_variant_equal(value, listed)) << p.name;
    if (!p.printed) continue;
    g_autofree gchar* printed = g_variant_print(value, TRUE);
    EXPECT_STREQ(printed, p.printed) << p.name;
  }
}

TEST_F(RunningTrayTest, IconPixmapIsThePictureInNetworkOrderArgb) {
  platform::TrayImage picture;
  // Decodes the same picture locally as the reference for the served pixels; nullopt means no
  // error.
  ASSERT_EQ(platform::DecodePng(app::kTrayPicturePng, app::kTrayPicturePngSize, &picture),
            std::nullopt);

  g_autoptr(GVariant) pixmaps = itemProperty("IconPixmap");
  ASSERT_NE(pixmaps, nullptr);
  ASSERT_EQ(g_variant_n_children(pixmaps), 1u);
  gint32 width = 0, height = 0;
  g_autoptr(GVariant) bytes = nullptr;
  g_variant_get_child(pixmaps, 0, "(ii@ay)", &width, &height, &bytes);
  EXPECT_EQ(width, 128);
  EXPECT_EQ(height, 128);
  gsize size = 0;
  // Element size 1 means a flat byte array, four bytes per pixel.
  const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
  ASSERT_EQ(size, 128u * 128u * 4u);
  // Samples the first pixel, two pixels in row 64 and one in the last row. The index is
  // row*128+column, so 64*128+12 = 8204, at byte offset 32816.
  for (std::size_t pixel : {0u, 64u * 128u + 12u, 64u * 128u + 30u, 127u * 128u + 64u}) {
    const std::uint8_t* rgba = &picture.rgba[pixel * 4];
    // Each served pixel is A,R,G,B, where the decoded one is R,G,B,A, hence the rotated indices.
    EXPECT_EQ((std::vector<int>{argb[pixel * 4], argb[pixel * 4 + 1], argb[pixel * 4 + 2],
                                argb[pixel * 4 + 3]}),
              (std::vector<int>{rgba[3], rgba[0], rgba[1], rgba[2]}))
        << "pixel " << pixel;
  }
}

struct MouseCall {
  const char* method;
  Calls expected;
};

TEST_F(RunningTrayTest, ActivateShowsTheWindowAndOtherClicksDoNothing) {
  // Runs in sequence on one context whose calls accumulate. ContextMenu and SecondaryActivate must
  // leave the list empty, and only Activate adds unminimise and show.
  for (const MouseCall& c : {MouseCall{"ContextMenu", {}}, MouseCall{"SecondaryActivate", {}},
                             MouseCall{"Activate", {"unminimise", "show"}}}) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = watcher_->call(item_, kItemPath, kItemInterface, c.method,
                                               g_variant_new("(ii)", 10, 20), &error);
    // Every method gets a reply, even the ones that do nothing.
    ASSERT_NE(reply, nullptr) << c.method << ": " << error->message;
    EXPECT_TRUE(Eventually([&] { return ctx_.calls() == c.expected; })) << c.method;
  }
}

TEST_F(RunningTrayTest, MenuHoldsShowThenQuit) {
  g_autoptr(GError) error = nullptr;
  // Asks for the layout from the root, id 0, with an empty property filter.
  g_autoptr(GVariant) reply = callMenu(
      "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), &error);
  ASSERT_NE(reply, nullptr) << error->message;
  guint32 revision = 0;
  g_autoptr(GVariant) layout = nullptr;
  // The reply is the revision and the root node (id, properties, children). Each child is a boxed
  // node of the same shape.
  g_variant_get(reply, "(u@(ia{sv}av))", &revision, &layout);
  g_autoptr(GVariant) children = g_variant_get_child_value(layout, 2);
  std::vector<std::pair<int, std::string>> entries;
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    g_autoptr(GVariant) boxed = g_variant_get_child_value(children, i);
    g_autoptr(GVariant) child = g_variant_get_variant(boxed);
    gint32 id = 0;
    g_autoptr(GVariant) props = nullptr;
    g_variant_get_child(child, 0, "i", &id);
    props = g_variant_get_child_value(child, 1);
    const char* label = "";
    g_variant_lookup(props, "label", "&s", &label);
    entries.emplace_back(id, label);
  }
  // The show entry is id 1 and the quit entry is id 2, in that order.
  EXPECT_EQ(entries, (std::vector<std::pair<int, std::string>>{{1, "显示主页面"}, {2, "退出"}}));

  g_autoptr(GVariant) version =
      watcher_->property(item_, kMenuPath, kMenuInterface, "Version", &error);
  ASSERT_NE(version, nullptr);
  // The menu's Version property is 3.
  EXPECT_EQ(g_variant_get_uint32(version), 3u);
}

TEST_F(RunningTrayTest, MenuClicksRunTheirEntries) {
  struct Click {
    int id;
    const char* event;
    Calls expected;
  };
  // A hover on the show entry runs nothing; only clicked events run an entry. Calls accumulate
  // across the three events.
  for (const Click& c : {Click{1, "hovered", {}}, Click{1, "clicked", {"unminimise", "show"}},
                         Click{2, "clicked", {"unminimise", "show", "quit"}}}) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = callMenu(
        "Event", g_variant_new("(isvu)", c.id, c.event, g_variant_new_string(""), 0u), &error);
    ASSERT_NE(reply, nullptr) << error->message;
    EXPECT_TRUE(Eventually([&] { return ctx_.calls() == c.expected; })) << c.id << c.event;
  }
}

struct BadCall {
  const char* name;
  const char* path;
  const char* interface;
  const char* method;
  const char* parameters;  // GVariant text
  GDBusError expected;
};

TEST_F(RunningTrayTest, BadCallsGetRealErrors) {
  // Each case names an id, property or method that does not exist, or passes an argument of the
  // wrong type. Each must get the matching D-Bus error instead of a reply.
  const BadCall cases[] = {
      {"EventOnMissingItem", kMenuPath, kMenuInterface, "Event", "(99, 'clicked', <''>, 0)",
       G_DBUS_ERROR_INVALID_ARGS},
      {"LayoutOfMissingItem", kMenuPath, kMenuInterface, "GetLayout", "(42, -1, @as [])",
       G_DBUS_ERROR_INVALID_ARGS},
      {"MissingProperty", kMenuPath, kMenuInterface, "GetProperty", "(1, 'colour')",
       G_DBUS_ERROR_INVALID_ARGS},
      {"AboutToShowMissingItem", kMenuPath, kMenuInterface, "AboutToShow", "(7,)",
       G_DBUS_ERROR_INVALID_ARGS},
      {"EventGroupAllMissing", kMenuPath, kMenuInterface, "EventGroup",
       "([(8, 'clicked', <''>, @u 0)],)", G_DBUS_ERROR_INVALID_ARGS},
      {"ActivateWithText", kItemPath, kItemInterface, "Activate", "('left',)",
       G_DBUS_ERROR_INVALID_ARGS},
      {"UnknownItemMethod", kItemPath, kItemInterface, "Scroll", "(1, 'vertical')",
       G_DBUS_ERROR_UNKNOWN_METHOD},
  };
  for (const BadCall& c : cases) {
    g_autoptr(GError) error = nullptr;
    // g_variant_parse returns a floating reference; ref_sink turns it into one the g_autoptr owns
    // and unrefs.
    g_autoptr(GVariant) parameters =
        g_variant_ref_sink(g_variant_parse(nullptr, c.parameters, nullptr, nullptr, nullptr));
    ASSERT_NE(parameters, nullptr) << c.name;
    g_autoptr(GVariant) reply =
        watcher_->call(item_, c.path, c.interface, c.method, parameters, &error);
    EXPECT_EQ(reply, nullptr) << c.name;
    EXPECT_TRUE(g_error_matches(error, G_DBUS_ERROR, c.expected))
        << c.name << ": " << (error ? error->message : "no error");
  }
  // None of the rejected calls may reach the context.
  EXPECT_TRUE(ctx_.calls().empty());
}

TEST_F(RunningTrayTest, GroupCallsReportMissingItems) {
  g_autoptr(GError) error = nullptr;
  // Id 2, the quit entry, exists and id 9 does not. The call still succeeds, runs quit, and
  // returns 9 as the only missing id.
  g_autoptr(GVariant) reply = callMenu(
      "EventGroup",
      g_variant_new_parsed("([(2, 'clicked', <''>, @u 0), (9, 'clicked', <''>, @u 0)],)"), &error);
  ASSERT_NE(reply, nullptr) << error->message;
  g_autoptr(GVariant) missing = g_variant_get_child_value(reply, 0);
  ASSERT_EQ(g_variant_n_children(missing), 1u);
  gint32 id = 0;
  g_variant_get_child(missing, 0, "i", &id);
  EXPECT_EQ(id, 9);
  EXPECT_TRUE(Eventually([&] { return ctx_.calls() == Calls{"quit"}; }));

  g_autoptr(GVariant) props =
      callMenu("GetGroupProperties", g_variant_new_parsed("([1, 2, 5], ['label'])"), &error);
  ASSERT_NE(props, nullptr) << error->message;
  g_autofree gchar* text = g_variant_print(props, FALSE);
  EXPECT_STREQ(text, "([(1, {'label': <'显示主页面'>}), (2, {'label': <'退出'>})],)");
}

TEST_F(RunningTrayTest, GroupPropertiesOfAnEmptyListAreThoseOfEveryItem) {
  g_autoptr(GError) error = nullptr;
  // An empty id list returns every item, including the root, id 0, which carries no label.
  g_autoptr(GVariant) props =
      callMenu("GetGroupProperties", g_variant_new_parsed("(@ai [], ['label'])"), &error);
  ASSERT_NE(props, nullptr) << error->message;
  g_autofree gchar* text = g_variant_print(props, FALSE);
  EXPECT_STREQ(text, "([(0, {}), (1, {'label': <'显示主页面'>}), (2, {'label': <'退出'>})],)");
}

TEST_F(RunningTrayTest, ARestartedWatcherGetsTheItemBack) {
  // Drops the watcher and starts a new one on the same bus. The running tray must register its
  // item again, under the same bus name.
  watcher_.reset();
  watcher_ = std::make_unique<TestWatcher>(bus_->address());
  ASSERT_TRUE(watcher_->waitForItems(1));
  EXPECT_EQ(watcher_->items()[0], item_);
  g_autoptr(GVariant) status = itemProperty("Status");
  ASSERT_NE(status, nullptr);
  EXPECT_STREQ(g_variant_get_string(status, nullptr), "Active");
}

TEST_F(RunningTrayTest, ShutdownClosesTheHostAndTheItemLeavesTheBus) {
  EXPECT_TRUE(watcher_->nameHasOwner(item_));
  // After shutdown the item's connection must leave the bus, releasing its name.
  app_->shutdown(&ctx_);
  EXPECT_FALSE(HasTrayHost(*app_));
  EXPECT_TRUE(Eventually([&] { return !watcher_->nameHasOwner(item_); }));
}

// Un-minimises the way the shell does: waits for the main thread while it keeps dispatching the
// calling thread's own context, here until the test lets it go.
class WaitingContext : public platform::Context {
 public:
  void quit() override {}
  void show() override { shown = true; }
  void setHideable(bool) override {}
  // Records the tray thread's default context and iterates it until release. The tray thread stays
  // blocked inside the handler while its own sources keep being dispatched.
  void unminimise() override {
    own = g_main_context_get_thread_default();
    while (!released) g_main_context_iteration(own, TRUE);
  }
  void release() {
    // Sets the flag before waking the context, so the iteration that wakes sees it and the loop
    // ends.
    released = true;
    g_main_context_wakeup(own);
  }

  // Atomic because the tray thread writes own and reads released while the test thread does the
  // reverse.
  std::atomic<GMainContext*> own{nullptr};
  std::atomic<bool> released{false};
  std::atomic<bool> shown{false};
};

TEST_F(BusTest, ShutdownWhileAHandlerWaitsForTheMainThreadDoesNotDeadlock) {
  TestWatcher watcher(bus_->address());
  WaitingContext ctx;
  auto app = RealApp();
  app->ctx = &ctx;
  std::thread trayThread([&app] { app->startTray(); });
  ASSERT_TRUE(watcher.waitForItems(1));
  ASSERT_TRUE(Eventually([&] { return HasTrayHost(*app); }));

  // The reply comes back even though the handler is about to block.
  g_autoptr(GVariant) reply = watcher.call(watcher.items()[0], kItemPath, kItemInterface,
                                           "Activate", g_variant_new("(ii)", 1, 1), nullptr);
  ASSERT_NE(reply, nullptr);
  // Once own is set, the tray thread is inside unminimise, held by the test.
  ASSERT_TRUE(Eventually([&] { return ctx.own.load() != nullptr; }));

  // Shutdown runs on another thread so that a hang can be timed. The release comes whatever the
  // outcome, so the tray thread can finish and be joined.
  auto shutdown = std::async(std::launch::async, [&] { app->shutdown(&ctx); });
  const bool returned = shutdown.wait_for(5s) == std::future_status::ready;
  ctx.release();
  EXPECT_TRUE(returned) << "shutdown waited for a tray thread that was waiting itself";
  shutdown.wait();
  trayThread.join();
  // The handler still goes on to show after unminimise returns, even though shutdown has already
  // run.
  EXPECT_TRUE(ctx.shown);
  EXPECT_FALSE(HasTrayHost(*app));
}

// How a panel's watcher meets the item: it may start after the program, replace the watcher the
// item was registered with, and take the watcher's name before it serves the watcher's object.
struct WatcherArrival {
  const char* name;
  bool firstWatcher;  // a watcher that serves at once holds the item before this one comes
  bool presentAtStart;
  // Whether this watcher serves its object at once or only once serveObject is called.
  TestWatcher::Serving serving;
};

// Prints the case's name in gtest output in place of a byte dump.
void PrintTo(const WatcherArrival& c, std::ostream* out) { *out << c.name; }

class WatcherArrivalTest : public BusTest, public testing::WithParamInterface<WatcherArrival> {};

// The tray thread of an App, shut down and joined however the test ends.
class TrayThread {
 public:
  // app_ is declared before thread_, so the reference is set before the thread starts.
  explicit TrayThread(app::App& app) : app_(app), thread_([&app] { app.startTray(); }) {}
  ~TrayThread() { stop(); }
  void stop() {
    // joinable guards the join, so an early stop and the destructor's stop can both run.
    if (!thread_.joinable()) return;
    app_.shutdown(app_.ctx);
    thread_.join();
  }

 private:
  app::App& app_;
  std::thread thread_;
};

TEST_P(WatcherArrivalTest, TheItemRegistersWithTheWatcherThatServes) {
  const WatcherArrival& c = GetParam();
  std::unique_ptr<TestWatcher> watcher;
  // A first watcher always serves at once. Otherwise a watcher present at start uses the case's
  // serving mode.
  if (c.firstWatcher || c.presentAtStart) {
    watcher = std::make_unique<TestWatcher>(
        bus_->address(), c.firstWatcher ? TestWatcher::Serving::kAtOnce : c.serving);
  }
  FakeContext ctx;
  auto app = RealApp();
  app->ctx = &ctx;
  tray_test::StderrCapture capture;
  TrayThread trayThread(*app);
  ASSERT_TRUE(Eventually([&] { return HasTrayHost(*app); })) << capture.text();
  // Losing the watcher that held the item must make the window unhideable again.
  if (c.firstWatcher) {
    ASSERT_TRUE(watcher->waitForItems(1));
    EXPECT_TRUE(Eventually([&] { return ctx.hideable(); }));
    watcher.reset();
    EXPECT_TRUE(Eventually([&] { return !ctx.hideable(); }));
  }
  // Cases without a watcher at this point create one now, after the tray is up.
  if (!watcher) watcher = std::make_unique<TestWatcher>(bus_->address(), c.serving);
  // A watcher that serves later refuses the first registration. While it does, the window must
  // stay unhideable, until the object is served.
  if (c.serving == TestWatcher::Serving::kLater) {
    ASSERT_TRUE(watcher->waitForRefusedCalls(1));
    EXPECT_FALSE(ctx.hideable());
    watcher->serveObject();
  }

  ASSERT_TRUE(watcher->waitForItems(1)) << capture.text();
  const std::string item = watcher->items()[0];
  g_autoptr(GVariant) status =
      watcher->property(item, kItemPath, kItemInterface, "Status", nullptr);
  ASSERT_NE(status, nullptr);
  EXPECT_STREQ(g_variant_get_string(status, nullptr), "Active");
  EXPECT_TRUE(Eventually([&] { return ctx.hideable(); }));

  trayThread.stop();
  // One entry when no watcher took the item at start; every entry in the program's own format.
  const std::string log = capture.text();
  const std::regex entry(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} [^\n]+\n)");
  const std::regex startFailure(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} 创建系统托盘失败: )");
  // The entries must tile the log with no gaps. Each match starts where the previous one ended,
  // and together they cover the whole log.
  std::size_t entries = 0;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), entry); it != std::sregex_iterator();
       ++it) {
    EXPECT_EQ(it->position(), static_cast<long>(entries)) << log;
    entries += it->length();
  }
  EXPECT_EQ(entries, log.size()) << log;
  const long failures =
      std::distance(std::sregex_iterator(log.begin(), log.end(), startFailure), {});
  // Exactly one start failure when no watcher took the item at start; none when the first watcher
  // held it.
  EXPECT_EQ(failures, c.firstWatcher ? 0 : 1) << log;
}

INSTANTIATE_TEST_SUITE_P(Arrivals, WatcherArrivalTest,
                         testing::Values(WatcherArrival{"StartsAfterTheProgram", false, false,
                                                        TestWatcher::Serving::kAtOnce},
                                         WatcherArrival{"StartsAfterTheProgramAndServesLater",
                                                        false, false, TestWatcher::Serving::kLater},
                                         WatcherArrival{"HasTheNameAtStartAndServesLater", false,
                                                        true, TestWatcher::Serving::kLater},
                                         WatcherArrival{"ReplacesTheFirstAndServesLater", true,
                                                        false, TestWatcher::Serving::kLater}),
                         [](const testing::TestParamInfo<WatcherArrival>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(BusTest, WithoutABusTheHostFails) {
  // Points the bus at a path that does not exist, then restores it for the rest of the suite. The
  // host step fails and logs one entry.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quoravel-test-bus", 1);
  auto app = RealApp();
  tray_test::StderrCapture capture;
  app->startTray();
  setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
  const std::regex entry(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} 创建托盘宿主失败: .+\n$)");
  EXPECT_TRUE(std::regex_match(capture.text(), entry)) << capture.text();
}

// The backend by itself: each change is announced once, a repeated value not at all.
TEST_F(BusTest, ChangesAreSignalledOncePerChange) {
  TestWatcher watcher(bus_->address());
  // The host is made on the tray thread and closed from this one.
  std::promise<std::shared_ptr<platform::TrayHost>> made;
  std::future<std::shared_ptr<platform::TrayHost>> handed = made.get_future();
  std::string error;
  std::thread trayThread([&] {
    auto toolkit = platform::NewTrayToolkit();
    std::shared_ptr<platform::TrayHost> host;
    // The host is handed over even when it fails, so the test thread never waits out the timeout
    // on the future.
    const platform::TrayError hostError = toolkit->createHost(&host);
    made.set_value(host);
    if (hostError) return void(error = *hostError);
    platform::TrayImage image;
    image.width = image.height = 2;
    // A 2 by 2 image: 4 pixels times 4 bytes is 16 bytes, each 0x80.
    image.rgba.assign(16, 0x80);
    std::unique_ptr<platform::TrayIcon> icon;
    std::unique_ptr<platform::TrayNotifyIcon> item;
    if (auto err = toolkit->createIcon(image, &icon)) return void(error = *err);
    if (auto err = toolkit->createNotifyIcon(*host, &item)) return void(error = *err);
    // The second pass repeats the same icon, tooltip and visibility, and must send no signals.
    for (int twice = 0; twice < 2; ++twice) {
      for (auto err :
           {item->setIcon(*icon), item->setTooltip(Repeat("显", 200)), item->setVisible(true)}) {
        if (err) return void(error = *err);
      }
    }
    // Hiding changes the status once more, which gives the Active then Passive sequence.
    if (auto err = item->setVisible(false)) return void(error = *err);
    toolkit->runLoop(*host);
    item->release();
    host->release();
  });
  ASSERT_TRUE(watcher.waitForItems(1));
  const std::string item = watcher.items()[0];
  EXPECT_TRUE(Eventually([&] { return watcher.statuses(item).size() == 2; }));
  EXPECT_EQ(watcher.statuses(item), (Calls{"Active", "Passive"}));
  EXPECT_EQ(watcher.signalCount(item, "NewIcon"), 1);
  EXPECT_EQ(watcher.signalCount(item, "NewToolTip"), 1);

  g_autoptr(GVariant) tooltip =
      watcher.property(item, kItemPath, kItemInterface, "ToolTip", nullptr);
  ASSERT_NE(tooltip, nullptr);
  const char* title = nullptr;
  g_variant_get_child(tooltip, 2, "&s", &title);
  // The 200-character tooltip comes back cut to 127 whole characters, so the limit counts
  // characters.
  EXPECT_EQ(std::string(title), Repeat("显", 127));  // characters, not bytes

  ASSERT_EQ(handed.wait_for(5s), std::future_status::ready);
  const std::shared_ptr<platform::TrayHost> host = handed.get();
  ASSERT_NE(host, nullptr);
  // Closing from this thread ends runLoop on the tray thread, which then releases the item and the
  // host.
  host->close();
  trayThread.join();
  EXPECT_EQ(error, "");
}

}  // namespace
