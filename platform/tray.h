// The notification-area toolkit as the portable code sees it: no toolkit types cross this line.
// Everything here runs on the tray thread, except TrayHost::close().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The text of a failed operation; empty optional on success.
using TrayError = std::optional<std::string>;

// A decoded picture: rows top to bottom, 4 bytes per pixel, straight (not premultiplied) alpha.
struct TrayImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Decodes a PNG held in memory. Safe on any thread; needs no display.
TrayError DecodePng(const unsigned char* data, std::size_t size, TrayImage* out);

// The hidden host window: owned by the tray thread; the notification-area icon is bound to it.
class TrayHost {
 public:
  virtual ~TrayHost() = default;
  // From another thread: asks the tray thread to destroy the host and waits until it has, or
  // until a time limit has passed (a tray thread stuck on a stalled bus is left behind).
  // Does nothing once the host is destroyed.
  virtual void close() = 0;
  // Tray thread: destroys the host if it still exists.
  virtual void release() = 0;
};

// An icon made from a decoded picture.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
};

// A menu entry: its text and the handlers run on the tray thread when it is chosen.
struct TrayMenuEntry {
  std::string text;
  std::vector<std::function<void()>> onClick;
};

// Receives mouse-button releases on the icon: x and y in screen pixels, button 1 (left) or 2
// (right).
using TrayMouseHandler = std::function<void(int x, int y, int button)>;

// Learns whether a notification area holds the icon, so that the user can see and click it.
using TrayHeldHandler = std::function<void(bool held)>;

// The notification-area icon, bound to a host and created hidden with an empty menu. Setting the
// picture, the tooltip or the visibility is one change each, skipped when the value is unchanged.
class TrayNotifyIcon {
 public:
  virtual ~TrayNotifyIcon() = default;
  virtual TrayError setIcon(const TrayIcon& icon) = 0;
  virtual TrayError setTooltip(const std::string& text) = 0;
  virtual TrayError setVisible(bool visible) = 0;
  virtual TrayError appendMenuEntry(const TrayMenuEntry& entry) = 0;
  virtual void setMouseUpHandler(TrayMouseHandler handler) = 0;
  // Called at once with whether a notification area holds the icon now, then on every change.
  virtual void setHeldHandler(TrayHeldHandler handler) = 0;
  // Removes the icon from the notification area.
  virtual void release() = 0;
};

class TrayToolkit {
 public:
  virtual ~TrayToolkit() = default;
  // The calling thread becomes the tray thread: every later call but TrayHost::close() comes
  // from it.
  virtual TrayError createHost(std::shared_ptr<TrayHost>* out) = 0;
  virtual TrayError createIcon(const TrayImage& image, std::unique_ptr<TrayIcon>* out) = 0;
  // An error with *out set means that no notification area took the icon: the icon exists all
  // the same and joins a notification area as soon as one appears.
  virtual TrayError createNotifyIcon(TrayHost& host, std::unique_ptr<TrayNotifyIcon>* out) = 0;
  // Handles the tray's events, and close requests from other threads, while the host exists.
  virtual void runLoop(TrayHost& host) = 0;
};

// The platform's toolkit.
std::unique_ptr<TrayToolkit> NewTrayToolkit();

}  // namespace platform
