// kovhost replays scripts against the real forms without a display: the exit
// command, a failed start-up, repeatability and screenshots, run as the
// program itself.
#include <gtest/gtest.h>
#include <QImage>

#include <string>
#include <vector>

#include "KovhostTestSupport.h"

namespace {

using namespace kovhost_test;

// Every test here runs against the shared sample workspace, because none passes a copy to
// runScript.
class KovhostScriptTest : public KovhostTest {};

TEST_F(KovhostScriptTest, ExitCommandSendsExactlyOneShutdown) {
  // The script's comment line and blank line must not count as errors, as the exit code 0 shows,
  // and the dump after the exit is expected to print nothing.
  const ProgramRun run = runScript("exit", "# the explorer ends\nsend KOVEXPLR,EX\n\ndump\n");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  ASSERT_FALSE(run.lines.empty());
  // The first output line is the load result, which comes before any script action runs.
  EXPECT_EQ(run.lines.front(), "Load true");
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVEXPLR SHUTDOWN"), 1) << run.out;
  // The host quits on it: nothing after the exit runs.
  EXPECT_EQ(run.lines.back(), "NotifyServer KOVEXPLR SHUTDOWN");
}

TEST_F(KovhostScriptTest, UserCloseHidesWithoutShutdownAndLoadShowsAgain) {
  const ProgramRun run = runScript("close", "close\ndump\nload 0\ndump\n");
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVEXPLR SHUTDOWN"), 0) << run.out;
  std::vector<std::string> windows;
  for (const std::string& line : run.lines) {
    // Only the tail from " | state" onward is kept, so the comparison ignores whatever the Window
    // line prints before it.
    if (line.rfind("Window ", 0) == 0) windows.push_back(line.substr(line.find(" | state")));
  }
  ASSERT_EQ(windows.size(), 2u) << run.out;
  // After the close the window is hidden but still loaded; after "load 0" it is visible again, and
  // the load prints a second "Load true".
  EXPECT_EQ(windows[0], " | state 0 | visible 0 | loaded 1");
  EXPECT_EQ(windows[1], " | state 0 | visible 1 | loaded 1");
  EXPECT_EQ(countLines(run.lines, "Load true"), 2);
}

TEST_F(KovhostScriptTest, NoDesignShowsUnknownErrorAndLoadFails) {
  const ProgramRun run = runScript("nodesign", "dump\n", {"--no-design"});
  // A failed start-up still exits with 0: it shows up as a message box and "Load false", not as a
  // script error.
  EXPECT_EQ(run.exitCode, 0) << run.out;
  bool unknownError = false;
  for (const std::string& line : run.lines) {
    const std::string tail = " | Unknown Error";
    // The size check comes first, so compare never runs on a line shorter than the tail.
    if (line.rfind("MessageBox ", 0) == 0 && line.size() > tail.size() &&
        line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
      unknownError = true;
  }
  EXPECT_TRUE(unknownError) << run.out;
  EXPECT_EQ(countLines(run.lines, "Load false"), 1) << run.out;
  EXPECT_EQ(countLines(run.lines, "Load true"), 0);
}

TEST_F(KovhostScriptTest, SameScriptGivesTheSameOutputEveryRun) {
  const std::string script =
      "dump\nsend KOVEXPLR,MN\ndump\nsend KOVEXPLR,DF\nkey 116\nkey 65 2\nmodule KOVSCHED on\nmodules\n"
      "answer yes\nbogus action\nclose\ndump\n";
  // The two runs use different names, so each writes its own script file, and their whole outputs
  // must match, error report included.
  const ProgramRun first = runScript("repeat1", script);
  const ProgramRun second = runScript("repeat2", script);
  EXPECT_EQ(first.exitCode, 1);  // the unknown action is reported
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.out.find("| state 1 |"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Error line 10: unknown action bogus"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Module KOVSCHED running"), std::string::npos) << first.out;
}

TEST_F(KovhostScriptTest, ScreenshotWritesAPictureOfTheExplorer) {
  // The picture goes into the suite's temporary root, which TearDownTestSuite releases.
  const fs::path picture = *root_ / "explorer.png";
  const ProgramRun run = runScript("shot", "screenshot " + picture.string() + "\n");
  EXPECT_EQ(countLines(run.lines, "Screenshot " + picture.string()), 1) << run.out;
  QImage image;
  // Only a readable image larger than 100 by 100 pixels passes; a file that is merely present does
  // not.
  ASSERT_TRUE(image.load(QString::fromStdString(picture.string())));
  EXPECT_GT(image.width(), 100);
  EXPECT_GT(image.height(), 100);
}

}  // namespace
