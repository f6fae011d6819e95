/*
 * Starts the kovlib program from KOV_BIN_DIR with "sample", the directory and any extra arguments
 * through posix_spawn. It collects stdout and stderr together through one pipe, waits for the
 * child to end, and reports success only for a normal exit with status 0.
 */
#include "testsupport/SampleWorkspace.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

// Passed to posix_spawn so that the child inherits the test's environment.
extern char** environ;

namespace kov::test {

bool WriteSampleWorkspace(const std::filesystem::path& dir, const std::vector<std::string>& extraArgs,
                          std::string* output) {
  const std::string program = std::string(KOV_BIN_DIR) + "/kovlib";
  std::vector<std::string> args{program, "sample", dir.string()};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  // argv points into the strings owned by args, so args must outlive the spawn call.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // stdout and stderr share one pipe, read to its end so that the child never blocks on it.
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of any spawned program; the copies dup2 makes on
  // descriptors 1 and 2 do not inherit the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    if (output != nullptr) *output = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent then closes its write end; while it stayed open, read would never reach end of
  // file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    // posix_spawn returns its error number rather than setting errno, hence strerror(spawned).
    if (output != nullptr) *output = "cannot start " + program + ": " + std::strerror(spawned);
    return false;
  }
  std::string text;
  char buffer[4096];
  // Reading stops at 0, once every writer has closed. An interrupted read is retried; any other
  // error ends the loop with the text gathered so far.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (output != nullptr) *output = std::move(text);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kov::test
