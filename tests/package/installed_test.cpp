// The Debian package as a user gets it: installed by apt-get, started from where it put the
// program, and known to the desktop by the files it brought.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/common/runtime_version.h"
#include "tests/shell/display/program.h"

namespace shell_test {
namespace {

constexpr const char* kPrefix = "/usr";
const std::string kAppId = QUORAVEL_APP_ID;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of key in a desktop entry, or "".
std::string EntryValue(const std::string& entry, const std::string& key) {
  std::istringstream lines(entry);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

std::string DesktopEntry() {
  return Read(std::string(kPrefix) + "/share/applications/" + kAppId + ".desktop");
}

TEST(InstalledPackageTest, DesktopFilesNameTheProgramAndItsIcons) {
  std::string entry = DesktopEntry();
  ASSERT_FALSE(entry.empty()) << "no desktop entry named by the application id";
  std::string exec = EntryValue(entry, "Exec");
  EXPECT_EQ(Capture("command -v " + exec), std::string(kPrefix) + "/bin/" + exec + "\n");
  EXPECT_EQ(EntryValue(entry, "Icon"), kAppId);
  for (const char* size : {"16", "32", "48", "64", "128", "256"}) {
    std::string icon = std::string(kPrefix) + "/share/icons/hicolor/" + size + "x" + size +
                       "/apps/" + kAppId + ".png";
    EXPECT_TRUE(std::filesystem::exists(icon)) << icon;
  }
  std::string metainfo = Read(std::string(kPrefix) + "/share/metainfo/" + kAppId + ".metainfo.xml");
  EXPECT_NE(metainfo.find("<id>" + kAppId + "</id>"), std::string::npos);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"),
            std::string::npos);
}

// Named once, at the oldest version that the program accepts.
TEST(InstalledPackageTest, DependsOnTheWebViewRuntimeTheProgramAccepts) {
  std::string depends = Capture("dpkg-query -W -f='${Depends}' quoravel");
  EXPECT_NE(depends.find(
                "libwebkit2gtk-4.1-0 (>= " + platform::ToString(platform::kMinimumRuntime) + ")"),
            std::string::npos)
      << depends;
  int entries = 0;
  std::istringstream list(depends);
  for (std::string entry; std::getline(list, entry, ',');) {
    std::istringstream words(entry);
    std::string package;
    words >> package;
    if (package == "libwebkit2gtk-4.1-0") ++entries;
  }
  EXPECT_EQ(entries, 1) << depends;
}

TEST(InstalledPackageTest, InstalledProgramShowsItsPageInAWindowOfItsDesktopEntry) {
  TempDir profile;
  std::string exec = EntryValue(DesktopEntry(), "Exec");
  auto program = StartExecutable(std::string(kPrefix) + "/bin/" + exec, profile.path());
  unsigned long window = WaitForPaintedWindow(*program);
  ASSERT_NE(window, 0u);
  std::string wmClass = EntryValue(DesktopEntry(), "StartupWMClass");
  EXPECT_EQ(wmClass, kAppId);
  EXPECT_NE(WindowProperty(window, "WM_CLASS").find(", \"" + wmClass + "\""), std::string::npos)
      << WindowProperty(window, "WM_CLASS");
  // The profile folder is named by the executable file, as for a copy built in place.
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(profile.path() + "/" + exec); }));
}

}  // namespace
}  // namespace shell_test
