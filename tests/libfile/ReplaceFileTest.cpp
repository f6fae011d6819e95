// The one routine that replaces whole files: old or new content under the
// name, mode and links kept, nothing left behind on failure, and a writer
// killed at any instant never leaves a part of a file or no file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "LibTestUtil.h"
#include "kernel/store/ReplaceFile.h"

namespace kov::kernel {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using ReplaceFileTest = TempDirTest;

TEST_F(ReplaceFileTest, ReplacesKeepsTheModeAndLeavesNoTemporary) {
  const std::string target = file("design.json");
  writeAll(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  std::string error;
  ASSERT_TRUE(replaceFile(target, "new content", &error)) << error;
  EXPECT_EQ(readAll(target), "new content");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(namesIn(dir_.path()), std::vector<std::string>{"design.json"});
  // A new file is created the same way.
  ASSERT_TRUE(replaceFile(file("fresh.ini"), "x", &error)) << error;
  EXPECT_EQ(readAll(file("fresh.ini")), "x");
}

TEST_F(ReplaceFileTest, ALinkStaysAndTheFileItNamesIsReplaced) {
  fs::create_directory(dir_.path() / "real");
  writeAll(file("real/suite.ini"), "old");
  fs::create_symlink("real/suite.ini", dir_.path() / "suite.ini");
  ASSERT_TRUE(replaceFile(file("suite.ini"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "suite.ini"));
  EXPECT_EQ(readAll(file("real/suite.ini")), "new");
}

TEST_F(ReplaceFileTest, RefusalsLeaveTheTargetAndNoTemporary) {
  fs::create_directory(dir_.path() / "folder");
  std::string error;
  EXPECT_FALSE(replaceFile(file("folder"), "x", &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(dir_.path() / "folder"));
  ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(replaceFile(file("pipe"), "x"));
  EXPECT_FALSE(replaceFile(file("missing/x.ini"), "x", &error));
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"folder", "pipe"}));

  // Abandoned before the commit: the temporary goes, the target stays.
  writeAll(file("kept"), "old");
  {
    FileReplacement replacement;
    ASSERT_TRUE(replacement.begin(file("kept"), &error)) << error;
    ASSERT_TRUE(replacement.write("half"));
    EXPECT_TRUE(fs::exists(replacement.temporary()));
  }
  EXPECT_EQ(readAll(file("kept")), "old");
  EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"folder", "kept", "pipe"}));
}

// A child replaces the file in a loop with versions of 256 KiB and is killed
// at random instants: the name always holds one whole version.
TEST_F(ReplaceFileTest, KilledWriterLeavesOneWholeVersion) {
  const std::string target = file("suite.ini");
  auto version = [](int v) { return std::string(256 * 1024, static_cast<char>('a' + v % 26)); };
  writeAll(target, version(0));
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int v = 1;; ++v) replaceFile(target, version(v));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string text = readAll(target);
    ASSERT_EQ(text.size(), 256u * 1024) << "round " << round;
    EXPECT_EQ(text.find_first_not_of(text.front()), std::string::npos) << "round " << round;
  }
}

}  // namespace
}  // namespace kov::kernel
