// Bus names, object paths and interfaces of the tray.
#pragma once

namespace platform::linux_tray {

inline constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
inline constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
inline constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
inline constexpr const char* kRegisterMethod = "RegisterStatusNotifierItem";

inline constexpr const char* kItemPath = "/StatusNotifierItem";
inline constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
inline constexpr const char* kMenuPath = "/MenuBar";
inline constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// The application id, as the desktop entry and the window's class have it.
inline constexpr const char* kItemId = QUORAVEL_APP_ID;
inline constexpr const char* kItemTitle = "Quoravel";
inline constexpr const char* kItemCategory = "ApplicationStatus";

}  // namespace platform::linux_tray
