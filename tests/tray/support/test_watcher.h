// A stand-in for a desktop panel: owns org.kde.StatusNotifierWatcher on a bus, records the items
// that register with it and counts the items' signals. It serves on a thread of its own, so the
// test thread can wait on it with time limits. Like some real panels, it can take the watcher's
// name before it serves the watcher's object; calls that come in between are refused.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/tray_glib.h"

namespace tray_test {

using namespace std::chrono_literals;

class TestWatcher {
 public:
  enum class Serving { kAtOnce, kLater };
  explicit TestWatcher(const std::string& address, Serving serving = Serving::kAtOnce);
  ~TestWatcher();
  TestWatcher(const TestWatcher&) = delete;
  TestWatcher& operator=(const TestWatcher&) = delete;

  // Serves the watcher's object, for one made with Serving::kLater.
  void serveObject();
  // Registrations that came while the object was not served yet.
  int refusedCalls();
  bool waitForRefusedCalls(int count, std::chrono::milliseconds timeout = 5s);

  // The services registered so far, in order.
  std::vector<std::string> items();
  bool waitForItems(std::size_t count, std::chrono::milliseconds timeout = 5s);
  // How often the item owned by service has sent signal (NewIcon, NewToolTip, NewStatus).
  int signalCount(const std::string& service, const std::string& signal);
  std::vector<std::string> statuses(const std::string& service);

  // Calls a method of an item with a 5 s limit; null and error set when it fails.
  GVariant* call(const std::string& service, const char* path, const char* interface,
                 const char* method, GVariant* parameters, GError** error);
  GVariant* property(const std::string& service, const char* path, const char* interface,
                     const char* name, GError** error);
  bool nameHasOwner(const std::string& name);

 private:
  void serve(const std::string& address, Serving serving);
  bool registerObject(GError** error);

  struct LoopUnref {
    void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
  };
  platform::linux_tray::ConnectionPtr connection_;
  platform::linux_tray::MainContextPtr context_;
  std::unique_ptr<GMainLoop, LoopUnref> loop_;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool ready_ = false;
  std::string failure_;
  platform::linux_tray::NodeInfoPtr info_;
  bool served_ = false;
  int refused_ = 0;
  std::vector<std::string> items_;
  std::map<std::string, std::map<std::string, int>> signals_;
  std::map<std::string, std::vector<std::string>> statuses_;
};

}  // namespace tray_test
