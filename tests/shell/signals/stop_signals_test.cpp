// How the shell's stop signals end a process, played by a probe that takes them as the shell does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Ended {
  int status = -1;  // the exit status, or -1000 - the signal that ended the probe
  std::string out, err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Ended RunProbe(const std::string& way) {
  char folder[] = "/tmp/stop-signals-test-XXXXXX";
  if (mkdtemp(folder) == nullptr) return {};
  const std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // A signal mask of the test's own would carry over into the probe.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  std::string probe = STOP_SIGNALS_PROBE, argument = way;
  char* argv[] = {probe.data(), argument.data(), nullptr};
  pid_t pid = -1;
  Ended ended;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ended.out = ReadAll(out);
  ended.err = ReadAll(err);
  unlink(out.c_str());
  unlink(err.c_str());
  rmdir(folder);
  return ended;
}

constexpr const char* kShuttingDown = "\nCtrl+C detected. Shutting down...\n";

struct Way {
  const char* name;
  const char* way;
  int status;
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class StopSignalsTest : public testing::TestWithParam<Way> {};

TEST_P(StopSignalsTest, EndsTheProcessAsItShould) {
  const Ended ended = RunProbe(GetParam().way);
  EXPECT_EQ(ended.status, GetParam().status) << ended.err;
  EXPECT_EQ(ended.err, kShuttingDown);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StopSignalsTest,
    testing::Values(
        // A quit that has begun on the main loop runs to its end, however long it takes.
        Way{"QuitThatHasBegunIsNotCutShort", "slow-quit", 0},
        // A second signal still ends the process at once.
        Way{"SecondSignalDuringTheQuitEndsItBySignal", "second-signal-during-quit", -1000 - SIGINT},
        // A quit that never begins gives way to the signal's default action.
        Way{"QuitThatNeverBeginsEndsBySignal", "no-main-loop", -1000 - SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StopSignalsChildTest, ChildBeforeExecTakesItsSignalItselfAndTheParentNeverSeesIt) {
  const Ended ended = RunProbe("child-before-exec");
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.out, "child ended by SIGINT\n");
  EXPECT_EQ(ended.err, "");
}

}  // namespace
