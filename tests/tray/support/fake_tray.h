// A tray toolkit and a shell context that only record what they are asked to do.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "platform/tray.h"

namespace tray_test {

// What the fakes share with the test: a journal of operations, a step to fail, a step to hold.
class FakeTray {
 public:
  // Records op; holds while op is the held step; fails when op starts with the failing step.
  platform::TrayError step(const std::string& op);
  void record(const std::string& op);

  std::vector<std::string> journal();
  bool waitForEntry(const std::string& op, std::chrono::milliseconds timeout);
  void release_hold();

  std::string failAt;
  std::string errorText = "refused\nat the second line";
  std::string holdAt;
  // A failing createNotifyIcon still makes the icon, as when no notification area takes it yet.
  bool keepIconOnFailure = false;

  std::vector<platform::TrayMenuEntry> entries;
  platform::TrayMouseHandler mouseUp;
  platform::TrayHeldHandler held;
  int iconWidth = 0;
  int iconHeight = 0;

  std::mutex mu;
  std::condition_variable cv;
  bool closed = false;

 private:
  std::vector<std::string> journal_;
  bool held_ = true;
};

std::unique_ptr<platform::TrayToolkit> NewFakeToolkit(std::shared_ptr<FakeTray> tray);

class FakeContext : public platform::Context {
 public:
  void quit() override { record("quit"); }
  void show() override { record("show"); }
  void unminimise() override { record("unminimise"); }
  // Kept apart from the calls: the tray reports it whenever its panel comes or goes.
  void setHideable(bool hideable) override { hideable_ = hideable; }
  std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(mu_);
    return calls_;
  }
  bool hideable() const { return hideable_; }

 private:
  void record(const char* call) {
    std::lock_guard<std::mutex> lock(mu_);
    calls_.push_back(call);
  }
  std::mutex mu_;
  std::vector<std::string> calls_;
  std::atomic<bool> hideable_{false};
};

}  // namespace tray_test
