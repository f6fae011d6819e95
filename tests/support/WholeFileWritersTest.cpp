// The writers that replace a whole file (the profile, the open design's file)
// killed at random instants while they save: under the file's name there is
// always one whole version that reads back, never a part of one and never none.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "kernel/Design.h"
#include "kernel/KernelTestSupport.h"
#include "support/PrivateProfile.h"
#include "testsupport/TempFolder.h"

namespace kov::support {
namespace {

constexpr int kRounds = 20;

class WholeFileWritersTest : public testing::Test {
 protected:
  // Runs save(1), save(2), ... in a child process and kills it at a random
  // instant after its first save is complete.
  void killWhileSaving(const std::function<bool(unsigned)>& save) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      for (unsigned round = 1;; ++round) {
        if (!save(round)) ::_exit(2);
        if (round == 1 && ::write(ready[1], "s", 1) != 1) ::_exit(3);
      }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (started) ::usleep(std::uniform_int_distribution<unsigned>(0, 20000)(random_));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(started) << "the writer failed before its first save";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: exit " << WEXITSTATUS(status);
  }

  test::TempFolder folder_;
  std::mt19937 random_{20240611};
};

TEST_F(WholeFileWritersTest, DesignFileKilledWhileSavingHoldsOneWholeDesign) {
  const std::string path = (folder_ / "design.json").string();
  const kernel::DesignData first = kernel::sampleDesign();
  kernel::DesignData second = first;
  second.name = "second";
  second.layout.clear();
  ASSERT_NE(first, second);
  ASSERT_TRUE(kernel::saveDesign(path, first));

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    killWhileSaving([&](unsigned n) { return kernel::saveDesign(path, n % 2 ? second : first); });
    std::string error;
    const std::optional<kernel::DesignData> back = kernel::loadDesign(path, &error);
    ASSERT_TRUE(back.has_value()) << error;
    EXPECT_TRUE(*back == first || *back == second) << back->name;
  }
}

TEST_F(WholeFileWritersTest, ProfileKilledWhileWritingHoldsOneWholeVersion) {
  const std::filesystem::path path = folder_ / "suite.ini";
  // Large enough that a rewrite takes a while: the kill lands inside one.
  std::string rest;
  for (int i = 1; i <= 3000; ++i) rest += std::to_string(i) + "=/lib/LIBRARY" + std::to_string(i) + ".PART,0\n";
  auto version = [&](const std::string& round) { return "[Round]\nRound=" + round + "\n\n[DEVLIBS]\n" + rest; };
  test::TempFolder::writeFile(path, version("0"));

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    killWhileSaving([&](unsigned n) { return PrivateProfile(path).write("Round", "Round", std::to_string(n)); });
    const std::optional<std::string> saved = PrivateProfile(path).find("Round", "Round");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(test::TempFolder::readFile(path), version(*saved));
  }
}

}  // namespace
}  // namespace kov::support
