// What kovlib and the explorer's listers may rely on from a library file,
// whatever another process did to it: the count at offset 16 agrees with the
// listing after a writer is killed at any write, a FIFO under a library's name
// is refused at once, and names from a file cannot drive the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "KovlibTestSupport.h"
#include "kernel/LibraryFile.h"

extern char** environ;

// Kill points: the library code of this program writes through pwrite(); this
// definition takes the place of the C library's and lets a writer die right
// before its n-th call. Unarmed it only passes the call on.
namespace {
long gKillBefore = 0;  // 0: never
long gCalls = 0;
}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  if (gKillBefore > 0 && ++gCalls == gKillBefore) raise(SIGKILL);
  return syscall(SYS_pwrite64, fd, buf, n, off);
}

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;
using kov::kernel::LibraryFile;
using kov::kernel::LibType;

enum class Output { Pipe, Terminal };

struct Finished {
  bool inTime = false;
  int exitCode = -1;
  std::string out;  // stdout; on a terminal stdout and stderr together
};

// Runs kovlib with stdout and stderr on a pipe or on a pseudo-terminal, and
// kills it when it has not finished within the limit: a hang fails the test
// instead of stopping it.
Finished runKovlib(const std::vector<std::string>& args, Output output,
                   std::chrono::seconds limit = std::chrono::seconds(30)) {
  Finished f;
  const std::string program = std::string(KOV_BIN_DIR) + "/kovlib";
  int readEnd = -1, writeEnd = -1;
  if (output == Output::Terminal) {
    termios raw{};
    cfmakeraw(&raw);  // no line-ending translation: the bytes as written
    if (openpty(&readEnd, &writeEnd, nullptr, &raw, nullptr) != 0) return ADD_FAILURE() << "openpty", f;
  } else {
    int fds[2];
    if (pipe(fds) != 0) return ADD_FAILURE() << "pipe", f;
    readEnd = fds[0];
    writeEnd = fds[1];
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd, STDOUT_FILENO);
  if (output == Output::Terminal)
    posix_spawn_file_actions_adddup2(&actions, writeEnd, STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, readEnd);
  posix_spawn_file_actions_addclose(&actions, writeEnd);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(writeEnd);
  if (spawned != 0) {
    close(readEnd);
    return ADD_FAILURE() << "cannot start " << program, f;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  f.inTime = true;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{readEnd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, int(left.count())) == 0) {
      f.inTime = false;
      kill(pid, SIGKILL);
      break;
    }
    char buf[65536];
    ssize_t n = read(readEnd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of the pipe; EIO once the terminal's last writer is gone
    f.out.append(buf, size_t(n));
  }
  close(readEnd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return f;
}

kov::kernel::Element element(const std::string& name) { return testElement(name, {"added", "by", "the test"}); }

std::string lineWith(const std::string& text, const std::string& prefix) {
  for (const std::string& line : splitAt(text, "\n"))
    if (line.rfind(prefix, 0) == 0) return line;
  return {};
}

// A writer killed before each of its file writes in turn while it adds one
// object: after every kill the explorer's lister (which reads the count at
// offset 16 by itself) lists the library, and check accepts it with the
// same count, old or new. The kill between the two header copies is among them.
TEST_F(KovlibTest, KilledWriterLeavesCountAndListingInAgreement) {
  const fs::path ws = sample("ws");
  const fs::path lib = ws / "LIB/BULK.PART";
  const std::string start = readBytes(lib);
  int kills = 0;
  for (long k = 1;; ++k) {
    SCOPED_TRACE("killed before write " + std::to_string(k));
    ASSERT_LT(k, 50) << "the save never finished";
    std::ofstream(lib, std::ios::binary | std::ios::trunc) << start;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      gKillBefore = k;
      auto w = LibraryFile::open(lib.string(), LibType::Element, LibraryFile::Mode::Write);
      _exit(w && w->save("ZZ-ADDED", element("ZZ-ADDED")) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    const Finished listed = runKovlib({"list", "--workspace", ws.string(), "BULK.PART", "--all"}, Output::Pipe);
    ASSERT_TRUE(listed.inTime);
    EXPECT_EQ(listed.exitCode, 0) << listed.out;
    const std::string objects = lineWith(listed.out, "Objects ");
    EXPECT_TRUE(objects == "Objects 120" || objects == "Objects 121") << objects;
    const Finished checked = runKovlib({"check", lib.string()}, Output::Pipe);
    ASSERT_TRUE(checked.inTime);
    EXPECT_EQ(checked.exitCode, 0) << checked.out;
    EXPECT_EQ(checked.out, "OK " + lib.string() + " (" + objects.substr(8) + " objects)\n");
    if (HasFailure()) return;
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(objects, "Objects 121");
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ++kills;
  }
  EXPECT_GE(kills, 3);  // record, copy A, copy B at least
}

// check fails a library whose count at offset 16 differs from what it lists,
// as the explorer would refuse it.
TEST_F(KovlibTest, CheckFailsAStaleCountAtOffset16) {
  const fs::path lib = tmp_ / "STALE.PART";
  std::string before;
  {
    auto w = LibraryFile::open(lib.string(), LibType::Element, LibraryFile::Mode::Write);
    ASSERT_TRUE(w && w->save("A", element("A")));
    before = readBytes(lib);
    ASSERT_TRUE(w->save("B", element("B")));
  }
  std::string bytes = readBytes(lib);
  bytes.replace(0, 96, before.substr(0, 96));  // copy A a commit behind copy B
  std::ofstream(lib, std::ios::binary | std::ios::trunc) << bytes;
  const Finished r = runKovlib({"check", lib.string()}, Output::Pipe);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out.rfind("FAULT " + lib.string() + ": ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("offset 16 is 1"), std::string::npos) << r.out;
  // Copy B is in effect: the library lists by its count, as the window does.
  const Finished listed = runKovlib({"list", lib.string(), "--all"}, Output::Pipe);
  EXPECT_EQ(listed.exitCode, 0) << listed.out;
  EXPECT_EQ(listed.out.substr(0, listed.out.find('\n')), "2") << listed.out;
}

// A FIFO named like a library: open() for reading would wait for a writer
// forever. Every command refuses it at once.
TEST_F(KovlibTest, FifoNamedLikeALibraryIsRefusedAtOnce) {
  const fs::path fifo = tmp_ / "EVIL.PART";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"check", fifo.string()}, "FAULT " + fifo.string() + ": not a library file: " + fifo.string() + "\n"},
      {{"list", fifo.string()}, ""},
      {{"list", fifo.string(), "--all"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Finished r = runKovlib(c.args, Output::Pipe, std::chrono::seconds(20));
    EXPECT_TRUE(r.inTime) << "kovlib blocked on the FIFO";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, c.out);
  }
  // Through the explorer's lister, by node key.
  const fs::path ws = sample("fifo");
  ASSERT_EQ(mkfifo((ws / "LIB/EVIL.PART").c_str(), 0600), 0);
  const Finished r = runKovlib({"list", "--workspace", ws.string(), "PART|2|EVIL.PART"}, Output::Pipe,
                               std::chrono::seconds(20));
  EXPECT_TRUE(r.inTime) << "the explorer's lister blocked on the FIFO";
  EXPECT_EQ(r.exitCode, 1);
}

// Bytes a terminal would act on: C0 controls but line feed and tab, DEL, and
// the C1 controls in UTF-8.
bool hasTerminalControls(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) return true;
  }
  return false;
}

// Names with escape sequences: on a terminal they show escaped; to a pipe the
// tab-separated output is the bytes as stored.
TEST_F(KovlibTest, ControlCharactersAreEscapedOnATerminalOnly) {
  const fs::path ws = sample("ws");
  const fs::path bulk = ws / "LIB/BULK.PART";
  const std::string title = "TITLE\x1b]0;owned\x07",
                    csi =
                        "CSI\xc2\x9b"
                        "2J",
                    umlaut = "\xc3\x84-OK\\";
  {
    auto w = LibraryFile::open(bulk.string(), LibType::Element, LibraryFile::Mode::Write);
    ASSERT_TRUE(w);
    for (const std::string& name : {title, csi, umlaut}) ASSERT_TRUE(w->save(name, element(name)));
  }
  const fs::path oddFile = tmp_ / "ODD\x1b[31m.PART";
  fs::copy_file(bulk, oddFile);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> raw;      // in the piped output as stored
    std::vector<std::string> escaped;  // their form on a terminal
  };
  const Case cases[] = {
      {{"list", bulk.string(), "--all"},
       {"\t" + title + "\t", "\t" + csi + "\t", "\t" + umlaut + "\t"},
       {"\tTITLE\\x1b]0;owned\\x07\t", "\tCSI\\u009b2J\t", "\t\xc3\x84-OK\\\\\t"}},
      {{"list", "--workspace", ws.string(), "BULK.PART", "--all"},
       {"\t" + title + "\t", "\t" + csi + "\t"},
       {"\tTITLE\\x1b]0;owned\\x07\t", "\tCSI\\u009b2J\t"}},
      {{"check", oddFile.string()}, {"OK " + oddFile.string() + " ("}, {"ODD\\x1b[31m.PART ("}},
      {{"list", (tmp_ / "MISSING\x1b[2J.PART").string()}, {}, {"MISSING\\x1b[2J.PART"}},  // a message on stderr
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Finished tty = runKovlib(c.args, Output::Terminal);
    ASSERT_TRUE(tty.inTime);
    EXPECT_FALSE(hasTerminalControls(tty.out)) << tty.out;
    for (const std::string& e : c.escaped) EXPECT_NE(tty.out.find(e), std::string::npos) << e << "\n" << tty.out;
    const Finished piped = runKovlib(c.args, Output::Pipe);
    ASSERT_TRUE(piped.inTime);
    EXPECT_EQ(piped.exitCode, tty.exitCode);
    for (const std::string& r : c.raw) EXPECT_NE(piped.out.find(r), std::string::npos) << r << "\n" << piped.out;
  }
  // The piped plain listing is byte for byte what the library holds.
  const Finished piped = runKovlib({"list", bulk.string(), "--all"}, Output::Pipe);
  auto all = LibraryFile::open(bulk.string(), LibType::Element, LibraryFile::Mode::Read)->list();
  ASSERT_TRUE(all);
  const auto lines = splitAt(piped.out, "\n");
  ASSERT_EQ(lines.size(), all->size() + 2);  // the count first, an empty piece after the last line break
  for (size_t i = 0; i < all->size(); ++i) EXPECT_EQ(splitTabs(lines[i + 1]).at(1), (*all)[i].name);
}

}  // namespace
}  // namespace kovlib_test
