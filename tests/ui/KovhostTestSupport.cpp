/*
 * Runs the built kovhost and kovlib as child processes under Qt's offscreen platform, captures
 * their output, and splits it into lines and window dumps. SetUpTestSuite writes one sample
 * workspace into a temporary folder, and every other member relies on root_ and workspace_, so it
 * must run first. runScript writes the script to a file in that folder and passes the sample, or a
 * copy made by copyWorkspace, to kovhost. names and rowNames parse kovlib's tab-separated
 * listings.
 */
#include "KovhostTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "testsupport/SampleWorkspace.h"

namespace kovhost_test {

namespace {

// KOV_BIN_DIR must be defined at compile time; both programs are looked up in that folder.
const std::string kBin = KOV_BIN_DIR;

// rfind from position 0 only tests a match at the start, without scanning the rest of the text.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

ProgramRun runProgram(const std::string& program, const QStringList& args) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // Removing this variable keeps a value from the test's own environment from reaching the child
  // process.
  env.remove("KOV_USER_CONFIG_DIR");
  process.setProcessEnvironment(env);
  process.start(QString::fromStdString(kBin + "/" + program), args);
  ProgramRun run;
  // waitForFinished also returns false for a program that never started. After 120 s the process
  // is killed, a failure is recorded, and the returned run keeps exitCode -1 and empty output.
  if (!process.waitForFinished(120000)) {
    process.kill();
    ADD_FAILURE() << program << " did not finish";
    return run;
  }
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  run.lines = splitLines(run.out);
  return run;
}

}  // namespace

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  // getline drops each '\n' and keeps a last line that has no newline: "a\nb\n" gives {"a","b"},
  // and empty text gives no lines.
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

std::vector<std::string> splitAt(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  // Example: "a | b | c" split at " | " gives {"a","b","c"}. Text without the separator gives one
  // part, and a trailing separator gives an empty last part.
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

int countLines(const std::vector<std::string>& lines, const std::string& wanted) {
  int count = 0;
  // Only exact whole-line matches count, so "Clipboard " matches just the line that is exactly
  // that.
  for (const std::string& line : lines) count += line == wanted ? 1 : 0;
  return count;
}

std::vector<Dump> parseDumps(const std::vector<std::string>& lines) {
  std::vector<Dump> dumps;
  // Indented lines belong to the last unindented header seen: "Tree " starts tree lines, "Columns
  // " starts item lines, and any other header ends both.
  enum class Part { None, Tree, Items } part = Part::None;
  for (const std::string& line : lines) {
    // Each "Window " line opens a new Dump, and lines before the first one are ignored.
    if (startsWith(line, "Window ")) {
      dumps.emplace_back();
      part = Part::None;
      continue;
    }
    if (dumps.empty()) continue;
    Dump& dump = dumps.back();
    if (startsWith(line, "  ")) {
      if (part == Part::Tree) {
        dump.tree.push_back(line.substr(line.find_first_not_of(' ')));
      } else if (part == Part::Items) {
        Dump::Item item;
        std::string text = line.substr(2);
        // A trailing " *" marks a selected item and is cut off before splitting: "K | T *" gives
        // fields {"K","T"} with selected true.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, " *") == 0) {
          item.selected = true;
          text.resize(text.size() - 2);
        }
        item.fields = splitAt(text, " | ");
        dump.items.push_back(std::move(item));
      }
      continue;
    }
    part = Part::None;
    if (startsWith(line, "Status ")) {
      dump.status = line.substr(7);
    } else if (startsWith(line, "Tree ")) {
      part = Part::Tree;
    } else if (startsWith(line, "List ")) {
      // A field sscanf cannot read keeps its -1 default.
      std::sscanf(line.c_str(), "List %d | style %d", &dump.listCount, &dump.style);
    } else if (startsWith(line, "Columns ")) {
      const std::vector<std::string> parts = splitAt(line, " | ");
      // The first part, which still holds the "Columns " word, stays out of columns.
      dump.columns.assign(parts.begin() + 1, parts.end());
      part = Part::Items;
    } else if (startsWith(line, "Paging ")) {
      dump.paging = line.substr(7);
    } else if (startsWith(line, "PageBox ")) {
      dump.pageBox = line.substr(8);
    } else if (startsWith(line, "PageCaption ")) {
      dump.pageCaption = line.substr(12);
    }
  }
  return dumps;
}

std::unique_ptr<kov::test::TempFolder> KovhostTest::root_;
fs::path KovhostTest::workspace_;

void KovhostTest::SetUpTestSuite() {
  root_ = std::make_unique<kov::test::TempFolder>();
  workspace_ = *root_ / "sample";
  std::string output;
  ASSERT_TRUE(kov::test::WriteSampleWorkspace(workspace_, {}, &output)) << output;
}

void KovhostTest::TearDownTestSuite() { root_.reset(); }

ProgramRun KovhostTest::runScript(const std::string& name, const std::string& script,
                                  const std::vector<std::string>& extra, const fs::path& workspace) {
  const fs::path file = *root_ / (name + ".kov");
  // The temporary stream closes at the end of the statement, so the script is on disk before
  // kovhost starts.
  std::ofstream(file) << script;
  const fs::path folder = workspace.empty() ? workspace_ : workspace;
  QStringList args = {"--workspace", QString::fromStdString(folder.string())};
  for (const std::string& arg : extra) args << QString::fromStdString(arg);
  // The order is the workspace, then the extra arguments, then --script last.
  args << "--script" << QString::fromStdString(file.string());
  return runProgram("kovhost", args);
}

ProgramRun KovhostTest::runKovlib(const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& arg : args) list << QString::fromStdString(arg);
  return runProgram("kovlib", list);
}

std::vector<std::string> KovhostTest::names(const fs::path& ws, const std::string& library) {
  const ProgramRun run = runKovlib({"list", "--workspace", ws.string(), library, "--all"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> result;
  // The first four lines are skipped as kovlib's header, and the second tab field of each row is
  // taken as the name.
  for (std::size_t i = 4; i < run.lines.size(); ++i) result.push_back(splitAt(run.lines[i], "\t").at(1));
  return result;
}

std::vector<std::string> KovhostTest::rowNames(const fs::path& ws, const std::string& library) {
  const ProgramRun run = runKovlib({"db", "rows", "--workspace", ws.string(), library});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> result;
  // The first line is the header, and the name is the first tab field.
  for (std::size_t i = 1; i < run.lines.size(); ++i) result.push_back(splitAt(run.lines[i], "\t").at(0));
  return result;
}

bool KovhostTest::has(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

fs::path KovhostTest::copyWorkspace(const std::string& name) {
  const fs::path copy = *root_ / name;
  // Any earlier copy with this name is removed first, so each call starts from the sample as it
  // was written.
  fs::remove_all(copy);
  fs::copy(workspace_, copy, fs::copy_options::recursive);
  // The profile names the library folder by its absolute path.
  const fs::path profile = copy / "suite.ini";
  std::ifstream in(profile);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string content = text.str();
  const std::string from = workspace_.string();
  // Searching resumes after the inserted text. With root "/t", the copy "/t/sample2" contains
  // "/t/sample", so restarting at the match would replace it again without end.
  for (std::size_t at = 0; (at = content.find(from, at)) != std::string::npos; at += copy.string().size())
    content.replace(at, from.size(), copy.string());
  std::ofstream(profile, std::ios::trunc) << content;
  return copy;
}

}  // namespace kovhost_test
