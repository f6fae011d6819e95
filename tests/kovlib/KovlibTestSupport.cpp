/*
 * Helpers for tests that run the built kovlib as a child process and inspect what it leaves on
 * disk. run starts kovlib with stdout on a pipe and stderr in a per-run file under tmp_. It reads
 * the pipe to end of file, then reaps the child and turns its wait status into an exit code.
 * runTogether, expectRefused and listedNames all go through run, while startKovlib and waitFor
 * split starting from reaping for callers that may kill the child first. The snapshot, split and
 * INI helpers compare files and parse output without a process.
 */
#include "KovlibTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <future>
#include <sstream>

#include "testsupport/SampleWorkspace.h"

extern char** environ;

namespace kovlib_test {

namespace fs = std::filesystem;

std::vector<std::string> RunResult::lines() const {
  std::vector<std::string> v = splitAt(out, "\n");
  // A trailing '\n' leaves one empty last piece: "a\nb\n" splits to {"a","b",""}, and this returns
  // {"a","b"}.
  if (!v.empty() && v.back().empty()) v.pop_back();
  return v;
}

// Always returns at least one piece: "" gives {""}, and "a,,b" split at "," gives {"a","","b"}.
std::vector<std::string> splitAt(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t p; (p = text.find(sep, start)) != std::string::npos; start = p + sep.size())
    out.push_back(text.substr(start, p - start));
  out.push_back(text.substr(start));
  return out;
}

std::vector<std::string> splitTabs(const std::string& line) { return splitAt(line, "\t"); }

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::map<std::string, std::string> folderBytes(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) out[entry.path().filename().string()] = readBytes(entry);
  return out;
}

std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
  std::vector<std::string> out;
  // Removed or changed files come first, in name order, then new files, also in name order.
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    if (now == after.end() || now->second != bytes) out.push_back(name);
  }
  for (const auto& [name, bytes] : after)
    if (before.count(name) == 0) out.push_back(name);
  return out;
}

DatabaseLock::DatabaseLock(const fs::path& database) {
  // If opening fails, held_ stays false, and the destructor still closes whatever handle
  // sqlite3_open_v2 left in db_.
  if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
  // BEGIN EXCLUSIVE takes the write lock at once, so other connections cannot write until the
  // destructor rolls back.
  held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

DatabaseLock::~DatabaseLock() {
  // Rolling back instead of committing leaves the database unchanged.
  if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db_);
}

IniSections readIni(const fs::path& file) {
  IniSections ini;
  std::istringstream in(readBytes(file));
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.front() == '[') {
      // The text up to ']' becomes the name, upper-cased, so "[parts]" gives "PARTS".
      section = line.substr(1, line.find(']') - 1);
      for (char& c : section) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Creates the section even when it has no keys, so an empty section is still found.
      ini[section];
      continue;
    }
    size_t eq = line.find('=');
    // Keys before any header go to section "", and the value keeps everything after the first '='.
    // Lines without '=' are dropped.
    if (eq != std::string::npos) ini[section].emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return ini;
}

const std::string* iniValue(const IniSections& ini, const std::string& section, const std::string& key) {
  auto s = ini.find(section);
  if (s == ini.end()) return nullptr;
  for (const auto& [k, v] : s->second)
    if (k == key) return &v;
  return nullptr;
}

std::vector<std::string> iniList(const IniSections& ini, const std::string& section) {
  std::vector<std::string> out;
  // Stops at the first missing or empty number, so keys 1, 2 and 4 give two entries.
  for (int n = 1;; ++n) {
    const std::string* v = iniValue(ini, section, std::to_string(n));
    if (!v || v->empty()) return out;
    out.push_back(*v);
  }
}

pid_t startKovlib(const std::vector<std::string>& args, const fs::path& output) {
  const std::string program = std::string(KOV_BIN_DIR) + "/kovlib";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdin comes from /dev/null, so the child never reads the test's input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // This dup2 runs after the open above, so stderr lands in the same file as stdout.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // pid is only meaningful when posix_spawn returned 0.
  return spawned == 0 ? pid : -1;
}

int waitFor(pid_t pid) {
  int status = 0;
  // Retries only after an interruption by a signal.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void KovlibTest::expectRefused(const std::vector<std::vector<std::string>>& requests,
                               const std::filesystem::path& workspace) {
  // args is copied, so replacing "WS" leaves the caller's requests unchanged.
  for (std::vector<std::string> args : requests) {
    std::string trace;
    for (std::string& a : args) {
      if (a == "WS") a = workspace.string();
      trace += a + " ";
    }
    SCOPED_TRACE(trace);
    const RunResult r = run(args);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
  }
}

RunResult KovlibTest::run(const std::vector<std::string>& args) {
  RunResult r;
  const std::string program = std::string(KOV_BIN_DIR) + "/kovlib";
  // stdout through a pipe; stderr into a file, so that neither can block the child.
  // A file of its own per run, and a pipe no other child inherits: runs may overlap.
  static std::atomic<int> runs{0};
  // The counter is static and atomic, shared by every fixture and every runTogether thread, so
  // overlapping runs get distinct stderr files.
  const std::string errFile = (tmp_ / ("stderr" + std::to_string(++runs) + ".txt")).string();
  int pipeFds[2];
  // Without O_CLOEXEC, a child spawned at the same time would hold the write end, and the read
  // below would not see end of file until that child exited.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    ADD_FAILURE() << "cannot start " << program;
    return r;
  }
  char buf[65536];
  // Reads until every writer has closed, retrying on EINTR. Any other error stops with the output
  // gathered so far.
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    r.out.append(buf, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A signal death maps as a shell would: SIGKILL (9) gives 137.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // stderr is read only after the child is reaped, so the file is complete.
  r.err = readBytes(errFile);
  std::error_code ec;
  fs::remove(errFile, ec);
  return r;
}

std::vector<RunResult> KovlibTest::runTogether(const std::vector<std::vector<std::string>>& requests) {
  std::vector<std::future<RunResult>> running;
  for (const std::vector<std::string>& args : requests)
    running.push_back(std::async(std::launch::async, [this, args] { return run(args); }));
  std::vector<RunResult> results;
  // Waits in request order, so the results keep request order whatever the finishing order.
  for (std::future<RunResult>& r : running) results.push_back(r.get());
  return results;
}

std::vector<std::string> KovlibTest::listedNames(const fs::path& workspace, const std::string& library) {
  const RunResult r = run({"list", "--workspace", workspace.string(), library, "--all"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> out;
  for (const std::string& line : r.lines()) {
    const auto fields = splitTabs(line);
    // Keeps the second tab field of lines whose first field contains "|3|". Lines with a single
    // field are skipped.
    if (fields.size() > 1 && fields[0].find("|3|") != std::string::npos) out.push_back(fields[1]);
  }
  return out;
}

fs::path KovlibTest::sample(const std::string& name, const std::vector<std::string>& extra) {
  fs::path dir = tmp_ / name;
  std::string output;
  // On failure, the test is marked failed but the path is still returned.
  EXPECT_TRUE(kov::test::WriteSampleWorkspace(dir, extra, &output)) << output;
  return dir;
}

kov::kernel::Element testElement(const std::string& name, const std::vector<std::string>& fields) {
  kov::kernel::Element e;
  e.name = name;
  e.description = kov::kernel::elementDescription("0805", fields);
  e.symbols = {"RES"};
  e.package = "0805";
  e.pinPads = {{0, "1", "1"}, {0, "2", "2"}};
  return e;
}

}  // namespace kovlib_test
