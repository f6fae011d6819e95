// kovhost replays scripts against the real forms without a display: the exit
// command, a failed start-up, repeatability and screenshots, run as the
// program itself.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kBin = KOV_BIN_DIR;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

int countLines(const std::vector<std::string>& all, const std::string& wanted) {
  int count = 0;
  for (const std::string& line : all) count += line == wanted ? 1 : 0;
  return count;
}

class KovhostScriptTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = fs::path(testing::TempDir()) / ("kovhost_script_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    workspace_ = root_ / "sample";
    QProcess kovlib;
    kovlib.start(QString::fromStdString(kBin + "/kovlib"), {"sample", QString::fromStdString(workspace_.string())});
    ASSERT_TRUE(kovlib.waitForFinished(120000));
    ASSERT_EQ(kovlib.exitCode(), 0) << kovlib.readAllStandardError().toStdString();
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  struct Run {
    int exitCode = -1;
    std::string out;
    std::vector<std::string> lines;
  };

  // Runs kovhost on the sample workspace with a script of these lines.
  Run runScript(const std::string& name, const std::string& script, const std::vector<std::string>& extra = {}) {
    const fs::path file = root_ / (name + ".kov");
    std::ofstream(file) << script;
    QStringList args = {"--workspace", QString::fromStdString(workspace_.string())};
    for (const std::string& arg : extra) args << QString::fromStdString(arg);
    args << "--script" << QString::fromStdString(file.string());
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("KOV_USER_CONFIG_DIR");
    host.setProcessEnvironment(env);
    host.start(QString::fromStdString(kBin + "/kovhost"), args);
    Run run;
    if (!host.waitForFinished(120000)) {
      host.kill();
      ADD_FAILURE() << "kovhost did not finish";
      return run;
    }
    run.exitCode = host.exitCode();
    run.out = host.readAllStandardOutput().toStdString();
    run.lines = lines(run.out);
    return run;
  }

  static fs::path root_;
  static fs::path workspace_;
};

fs::path KovhostScriptTest::root_;
fs::path KovhostScriptTest::workspace_;

TEST_F(KovhostScriptTest, ExitCommandSendsExactlyOneShutdown) {
  const Run run = runScript("exit", "# the explorer ends\nsend KOVEXPLR,EX\n\ndump\n");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.front(), "Load true");
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVEXPLR SHUTDOWN"), 1) << run.out;
  // The host quits on it: nothing after the exit runs.
  EXPECT_EQ(run.lines.back(), "NotifyServer KOVEXPLR SHUTDOWN");
}

TEST_F(KovhostScriptTest, UserCloseHidesWithoutShutdownAndLoadShowsAgain) {
  const Run run = runScript("close", "close\ndump\nload 0\ndump\n");
  EXPECT_EQ(countLines(run.lines, "NotifyServer KOVEXPLR SHUTDOWN"), 0) << run.out;
  std::vector<std::string> windows;
  for (const std::string& line : run.lines) {
    if (line.rfind("Window ", 0) == 0) windows.push_back(line.substr(line.find(" | state")));
  }
  ASSERT_EQ(windows.size(), 2u) << run.out;
  EXPECT_EQ(windows[0], " | state 0 | visible 0 | loaded 1");
  EXPECT_EQ(windows[1], " | state 0 | visible 1 | loaded 1");
  EXPECT_EQ(countLines(run.lines, "Load true"), 2);
}

TEST_F(KovhostScriptTest, NoDesignShowsUnknownErrorAndLoadFails) {
  const Run run = runScript("nodesign", "dump\n", {"--no-design"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  bool unknownError = false;
  for (const std::string& line : run.lines) {
    const std::string tail = " | Unknown Error";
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
  const Run first = runScript("repeat1", script);
  const Run second = runScript("repeat2", script);
  EXPECT_EQ(first.exitCode, 1);  // the unknown action is reported
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.out.find("| state 1 |"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Error line 10: unknown action bogus"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Module KOVSCHED running"), std::string::npos) << first.out;
}

TEST_F(KovhostScriptTest, ScreenshotWritesAPictureOfTheExplorer) {
  const fs::path picture = root_ / "explorer.png";
  const Run run = runScript("shot", "screenshot " + picture.string() + "\n");
  EXPECT_EQ(countLines(run.lines, "Screenshot " + picture.string()), 1) << run.out;
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(picture.string())));
  EXPECT_GT(image.width(), 100);
  EXPECT_GT(image.height(), 100);
}

}  // namespace
