// Other processes on the same library: a program that cuts the file short or
// rewrites it in place while it is read, a FIFO or symbolic link to one under
// a library's name, and a writer that saves without pause while another
// waits for its turn. Each reader runs in a child process, so that a signal
// or a hang shows as a failed test instead of ending the test program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>

#include "LibTestUtil.h"

namespace kov::kernel {
namespace {

using Mode = LibraryFile::Mode;
using Clock = std::chrono::steady_clock;

// What became of a child: its exit code, or the signal that ended it.
std::string describe(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// Runs `body` in a child that SIGALRM ends after `limitSeconds`: a read that
// blocks fails the test instead of hanging it. The child exits 0 when body
// returns true.
pid_t startChild(const std::function<bool()>& body, unsigned limitSeconds) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(limitSeconds);
    _exit(body() ? 0 : 1);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Ends a child still running when the test stops early.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitFor(pid);
    }
  }
  int wait() { return waitFor(std::exchange(pid, -1)); }
};

using SharedAccessTest = TempDirTest;

std::vector<LibObject> elements(const std::string& prefix, int n, uint32_t version) {
  std::vector<LibObject> out;
  for (int i = 0; i < n; ++i) out.push_back(elementFor(prefix + std::to_string(i), version));
  return out;
}

// `cp small big` while big is read: the file shrinks under the reader and
// grows again. Each listing and load either succeeds with one of the two
// libraries or fails; the reader lives on.
TEST_F(SharedAccessTest, FileCutShortOrRewrittenInPlaceFailsTheReadOnly) {
  UnsyncedWrites unsynced;
  const std::string big = file("BIG.PART"), small = file("SMALL.PART");
  {
    auto lib = LibraryFile::open(big, LibType::Element, Mode::Write);
    ASSERT_TRUE(lib && lib->saveMany(elements("B", 3000, 1)));
    auto other = LibraryFile::open(small, LibType::Element, Mode::Write);
    ASSERT_TRUE(other && other->saveMany(elements("S", 64, 1)));
  }
  const std::string bigBytes = readBytes(big), smallBytes = readBytes(small);

  ChildGuard rewriter{fork()};
  ASSERT_GE(rewriter.pid, 0);
  if (rewriter.pid == 0) {
    std::mt19937 rng(7);
    while (true) {
      for (const std::string* bytes : {&smallBytes, &bigBytes}) {
        int fd = ::open(big.c_str(), O_WRONLY | O_TRUNC);  // in place, as cp does
        if (fd < 0 || write(fd, bytes->data(), bytes->size()) != ssize_t(bytes->size())) _exit(3);
        ::close(fd);
        usleep(useconds_t(rng() % 3000));  // readers get through whole listings in between
      }
    }
  }
  // Whatever a read returns is one of the two libraries.
  auto exercise = [](LibraryFile& lib, int round) {
    auto entries = lib.list();
    if (entries && entries->size() != 3000 && entries->size() != 64) return false;
    std::string name = round % 2 ? "B1234" : "S12";
    auto got = lib.load(name);
    return !got || *got == LibObject(elementFor(name, 1));
  };
  ChildGuard reader{startChild(
      [&] {
        std::unique_ptr<LibraryFile> kept;  // one reader that stays open across the rewrites
        for (int round = 0; round < 400; ++round) {
          if (!kept) kept = LibraryFile::open(big, LibType::Element, Mode::Read);
          if (kept && !exercise(*kept, round)) return false;
          auto fresh = LibraryFile::open(big, LibType::Element, Mode::Read);
          if (fresh && !exercise(*fresh, round)) return false;
        }
        return true;
      },
      300)};
  ASSERT_GE(reader.pid, 0);
  int status = reader.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reader: " << describe(status);
}

// A FIFO under a library's name blocks open() for reading until a writer
// comes; every way in must refuse it at once.
TEST_F(SharedAccessTest, NonRegularFilesAreRefusedWithoutBlocking) {
  const std::string fifo = file("EVIL.PART"), link = file("LINK.SYMBOL");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
  struct Case {
    std::string path;
    LibType type;
  };
  const Case cases[] = {{fifo, LibType::Element}, {link, LibType::Symbol}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = startChild(
        [&] {
          std::string readWhy, writeWhy;
          bool refused = !LibraryFile::open(c.path, c.type, Mode::Read, &readWhy) &&
                         !LibraryFile::open(c.path, c.type, Mode::Write, &writeWhy);
          std::string report = readWhy + "\n" + writeWhy + "\n" + LibraryFile::check(c.path);
          return write(fds[1], report.data(), report.size()) == ssize_t(report.size()) && refused;
        },
        20);
    ASSERT_GE(child, 0);
    close(fds[1]);
    int status = waitFor(child);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
    close(fds[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status) << "\n" << report;
    EXPECT_EQ(report,
              "not a library file: " + c.path + "\nnot a library file: " + c.path + "\nnot a library file: " + c.path);
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
  }
}

// Two processes save in a loop, one of them rewriting the whole library now
// and then (a new file under the name). Each save of either gets its turn
// within the bound, far below the lock's 10 s deadline, instead of losing
// every race for the lock to the other. Commits wait for the disk, as they do
// for the user: the lock is held for milliseconds and free for microseconds
// between two saves of one process.
TEST_F(SharedAccessTest, WaitingWriterGetsItsTurnWhileAnotherSavesContinuously) {
  constexpr auto kBound = std::chrono::seconds(5);
  constexpr int kSaves = 40;
  const std::string path = file("W.PART");
  {
    auto lib = LibraryFile::open(path, LibType::Element, Mode::Write);
    ASSERT_TRUE(lib && lib->saveMany(elements("E", 100, 1)));
  }
  int started[2], stop[2];
  ASSERT_EQ(pipe(started), 0);
  ASSERT_EQ(pipe(stop), 0);
  ChildGuard saver{startChild(
      [&] {
        close(stop[1]);
        close(started[0]);
        std::vector<LibObject> batch = elements("E", 100, 2);
        Element e = elementFor("SAVER", 1);
        e.description += std::string(100000, 'x');
        // Nothing but closing and opening between two turns of a few saves.
        for (uint32_t k = 1;; ++k) {
          auto t0 = Clock::now();
          auto lib = LibraryFile::open(path, LibType::Element, Mode::Write);
          bool ok = lib && (k % 16 == 0 ? lib->saveMany(batch) : true);
          for (int n = 0; n < 4 && ok; ++n) ok = lib->save("SAVER" + std::to_string(n), e);
          if (!ok || Clock::now() - t0 >= kBound) return false;
          if (k == 1 && write(started[1], "s", 1) != 1) return false;
          pollfd p{stop[0], POLLIN, 0};
          if (poll(&p, 1, 0) > 0) return true;  // the parent closed its end
        }
      },
      600)};
  ASSERT_GE(saver.pid, 0);
  close(started[1]);
  close(stop[0]);
  char c;
  ASSERT_EQ(read(started[0], &c, 1), 1);
  close(started[0]);

  Clock::duration longest{};
  for (int i = 0; i < kSaves; ++i) {
    auto t0 = Clock::now();
    std::string why;
    auto lib = LibraryFile::open(path, LibType::Element, Mode::Write, &why);
    ASSERT_TRUE(lib) << "save " << i << ": " << why;
    ASSERT_TRUE(lib->save("P" + std::to_string(i), elementFor("P", uint32_t(i)))) << lib->lastError();
    lib.reset();
    auto took = Clock::now() - t0;
    longest = std::max(longest, took);
    ASSERT_LT(took, kBound) << "save " << i << " waited "
                            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  }
  close(stop[1]);
  int status = saver.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the other process failed a save or waited too long: " << describe(status);
  RecordProperty("longest_wait_us", int(std::chrono::duration_cast<std::chrono::microseconds>(longest).count()));
  auto lib = LibraryFile::open(path, LibType::Element, Mode::Read);
  ASSERT_TRUE(lib);
  for (int i = 0; i < kSaves; ++i) EXPECT_TRUE(lib->contains("P" + std::to_string(i))) << i;
  EXPECT_EQ(LibraryFile::check(path), "");
}

}  // namespace
}  // namespace kov::kernel
