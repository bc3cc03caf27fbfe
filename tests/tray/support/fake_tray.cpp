/*
 * Builds the fake tray toolkit, whose host, icons and notify icon all share one FakeTray. Their
 * operations pass through step(), which journals each one. A step can also be held until
 * release_hold() or made to fail with errorText, both matched by prefix. runLoop blocks until the
 * host's close() sets closed, or for at most ten seconds. This lets a test drive the tray code on
 * another thread and watch the journal.
 */
#include "support/fake_tray.h"

namespace tray_test {

// notify_all wakes waitForEntry callers so they can search the journal again.
void FakeTray::record(const std::string& op) {
  std::lock_guard<std::mutex> lock(mu);
  journal_.push_back(op);
  cv.notify_all();
}

// The step is journaled before any hold, so a test can waitForEntry on the held step and then call
// release_hold. Matching is by prefix. For example, holdAt "setVisible" holds both
// "setVisible:true" and "setVisible:false".
platform::TrayError FakeTray::step(const std::string& op) {
  record(op);
  std::unique_lock<std::mutex> lock(mu);
  if (!holdAt.empty() && op.rfind(holdAt, 0) == 0) {
    // wait_for gives up the mutex while waiting. Once release_hold clears held_, no later step is
    // held. The wait ends after ten seconds even without a release.
    cv.wait_for(lock, std::chrono::seconds(10), [this] { return !held_; });
  }
  // An op that is both held and failing is first held, then fails.
  if (!failAt.empty() && op.rfind(failAt, 0) == 0) return errorText;
  return std::nullopt;
}

// Returns a copy made under the mutex, so the caller can read it while the fakes keep writing.
std::vector<std::string> FakeTray::journal() {
  std::lock_guard<std::mutex> lock(mu);
  return journal_;
}

// Unlike step, this needs an exact match with a journal entry. It returns false if none appears
// within timeout.
bool FakeTray::waitForEntry(const std::string& op, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mu);
  return cv.wait_for(lock, timeout, [&] {
    for (const auto& each : journal_) {
      if (each == op) return true;
    }
    return false;
  });
}

void FakeTray::release_hold() {
  std::lock_guard<std::mutex> lock(mu);
  held_ = false;
  cv.notify_all();
}

namespace {

class FakeHost : public platform::TrayHost {
 public:
  explicit FakeHost(std::shared_ptr<FakeTray> tray) : tray_(std::move(tray)) {}
  // closed is set under the same mutex that runLoop waits on, which lets runLoop return.
  void close() override {
    tray_->record("close");
    std::lock_guard<std::mutex> lock(tray_->mu);
    tray_->closed = true;
    tray_->cv.notify_all();
  }
  void release() override { tray_->record("host.release"); }

 private:
  std::shared_ptr<FakeTray> tray_;
};

class FakeIcon : public platform::TrayIcon {};

class FakeNotifyIcon : public platform::TrayNotifyIcon {
 public:
  explicit FakeNotifyIcon(std::shared_ptr<FakeTray> tray) : tray_(std::move(tray)) {}
  platform::TrayError setIcon(const platform::TrayIcon&) override { return tray_->step("setIcon"); }
  platform::TrayError setTooltip(const std::string& text) override {
    return tray_->step("setTooltip:" + text);
  }
  platform::TrayError setVisible(bool visible) override {
    return tray_->step(std::string("setVisible:") + (visible ? "true" : "false"));
  }
  // Only entries whose step succeeded are kept, so a test sees exactly the menu the tray code
  // built.
  platform::TrayError appendMenuEntry(const platform::TrayMenuEntry& entry) override {
    auto err = tray_->step("appendMenuEntry:" + entry.text);
    if (!err) tray_->entries.push_back(entry);
    return err;
  }
  void setMouseUpHandler(platform::TrayMouseHandler handler) override {
    tray_->record("setMouseUpHandler");
    tray_->mouseUp = std::move(handler);
  }
  // The handler is called at once with !keepIconOnFailure. It gets true normally and false when
  // the notify icon was made despite a failure.
  void setHeldHandler(platform::TrayHeldHandler handler) override {
    tray_->record("setHeldHandler");
    tray_->held = std::move(handler);
    tray_->held(!tray_->keepIconOnFailure);
  }
  void release() override { tray_->record("notifyIcon.release"); }

 private:
  std::shared_ptr<FakeTray> tray_;
};

class FakeToolkit : public platform::TrayToolkit {
 public:
  explicit FakeToolkit(std::shared_ptr<FakeTray> tray) : tray_(std::move(tray)) {}
  // Journals the toolkit's end, so tests can check it comes after the other releases.
  ~FakeToolkit() override { tray_->record("toolkit.end"); }

  platform::TrayError createHost(std::shared_ptr<platform::TrayHost>* out) override {
    if (auto err = tray_->step("createHost")) return err;
    *out = std::make_shared<FakeHost>(tray_);
    return std::nullopt;
  }
  // The image size is stored before the step, so it is known even when createIcon is made to fail.
  platform::TrayError createIcon(const platform::TrayImage& image,
                                 std::unique_ptr<platform::TrayIcon>* out) override {
    tray_->iconWidth = image.width;
    tray_->iconHeight = image.height;
    if (auto err = tray_->step("createIcon")) return err;
    *out = std::make_unique<FakeIcon>();
    return std::nullopt;
  }
  platform::TrayError createNotifyIcon(platform::TrayHost&,
                                       std::unique_ptr<platform::TrayNotifyIcon>* out) override {
    // When keepIconOnFailure is set, a failing step still hands out an icon along with the error.
    auto err = tray_->step("createNotifyIcon");
    if (!err || tray_->keepIconOnFailure) *out = std::make_unique<FakeNotifyIcon>(tray_);
    return err;
  }
  void runLoop(platform::TrayHost&) override {
    tray_->record("runLoop");
    std::unique_lock<std::mutex> lock(tray_->mu);
    // Waits for close() or ten seconds, whichever comes first.
    tray_->cv.wait_for(lock, std::chrono::seconds(10), [this] { return tray_->closed; });
  }

 private:
  std::shared_ptr<FakeTray> tray_;
};

}  // namespace

std::unique_ptr<platform::TrayToolkit> NewFakeToolkit(std::shared_ptr<FakeTray> tray) {
  return std::make_unique<FakeToolkit>(std::move(tray));
}

}  // namespace tray_test
