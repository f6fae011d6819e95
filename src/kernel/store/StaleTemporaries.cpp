#include "kernel/store/StaleTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "kernel/store/ReplaceFile.h"

namespace kov::kernel {

namespace {

// A writer removing a temporary a creator is about to lock can make it try
// again; more than a few rounds of that would need many writers in a loop.
constexpr int kCreateRounds = 64;

enum class Form { Rewrite, Creation };

struct Parsed {
  std::string_view owner;
  Form form;
};

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `<owner>.<digits>` with digits ending `s`: the owner, else nothing.
std::optional<std::string_view> stripNumber(std::string_view s) {
  const auto dot = s.rfind('.');
  if (dot == std::string_view::npos || !allDigits(s.substr(dot + 1))) return std::nullopt;
  return s.substr(0, dot);
}

std::optional<Parsed> parse(std::string_view name) {
  constexpr std::string_view kTmp = ".tmp", kNew = ".kovnew";
  if (name.size() > 1 + kTmp.size() && name.front() == '.' && name.substr(name.size() - kTmp.size()) == kTmp) {
    // .<owner>.<pid>-<serial>.tmp
    const std::string_view middle = name.substr(1, name.size() - 1 - kTmp.size());
    const auto dot = middle.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
      const std::string_view number = middle.substr(dot + 1);
      const auto dash = number.find('-');
      if (dash != std::string_view::npos && allDigits(number.substr(0, dash)) && allDigits(number.substr(dash + 1)))
        return Parsed{middle.substr(0, dot), Form::Rewrite};
    }
  }
  // <owner>.kovnew.<pid>.<serial>
  const auto serial = stripNumber(name);
  const auto pid = serial ? stripNumber(*serial) : std::nullopt;
  if (pid && pid->size() > kNew.size() && pid->substr(pid->size() - kNew.size()) == kNew)
    return Parsed{pid->substr(0, pid->size() - kNew.size()), Form::Creation};
  return std::nullopt;
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

enum class Writer { Gone, Alive, Unknown };

// Whether the writer of the regular file `name` in `dir` is gone; when it is
// and `remove` is set, the file goes while its lock is held, so that a creator
// that locks it afterwards finds it unlinked. Never waits.
Writer probe(int dir, const char* name, bool remove) {
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Writer::Unknown;
  Writer w = Writer::Unknown;
  struct stat held {}, named {};
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
      w = Writer::Gone;
    else if (errno == EWOULDBLOCK)
      w = Writer::Alive;
  }
  // Only the file locked, still under that name.
  if (w == Writer::Gone && remove && ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_ino == held.st_ino && named.st_dev == held.st_dev)
    ::unlinkat(dir, name, 0);
  ::close(fd);
  return w;
}

// Calls f(dir, entry name, parsed) for every temporary among the regular files
// (or files of unknown type) of `folder`.
template <class F>
void forEachTemporary(const std::string& folder, F&& f) {
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
    if (const auto p = parse(e->d_name)) f(::dirfd(d), e->d_name, *p);
  }
  ::closedir(d);
}

}  // namespace

std::optional<std::string> temporaryOwner(std::string_view fileName) {
  const auto p = parse(fileName);
  if (!p || p->owner.empty()) return std::nullopt;
  return std::string(p->owner);
}

int openLockedTemporary(const std::string& path, int flags, unsigned mode) {
  for (int round = 0; round < kCreateRounds; ++round) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | flags, mode);
    if (fd < 0) return -1;
    int r;
    do r = ::flock(fd, LOCK_EX);
    while (r != 0 && errno == EINTR);
    struct stat st {};
    // A writer that found the file unlocked removed it before we held it.
    if (r != 0 || ::fstat(fd, &st) != 0 || st.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

void removeStaleTemporaries(const std::string& library) {
  // A creation's temporary lies beside the name; a rewrite's beside the file a
  // chain of links ends at, as the rewrite finds it.
  const std::string replaced = replacedFile(library);
  const std::string created = nameOf(library), rewritten = nameOf(replaced);
  const std::string createdIn = folderOf(library), rewrittenIn = folderOf(replaced);
  const bool oneFolder = createdIn == rewrittenIn;
  forEachTemporary(createdIn, [&](int dir, const char* name, const Parsed& p) {
    if ((p.form == Form::Creation && p.owner == created) || (oneFolder && p.form == Form::Rewrite && p.owner == rewritten))
      probe(dir, name, true);
  });
  if (!oneFolder) {
    forEachTemporary(rewrittenIn, [&](int dir, const char* name, const Parsed& p) {
      if (p.form == Form::Rewrite && p.owner == rewritten) probe(dir, name, true);
    });
  }
}

std::vector<LeftoverTemporary> leftoverTemporaries(const std::string& folder) {
  std::vector<LeftoverTemporary> found;
  forEachTemporary(folder, [&](int dir, const char* name, const Parsed& p) {
    if (!p.owner.empty() && probe(dir, name, false) == Writer::Gone) found.push_back({name, std::string(p.owner)});
  });
  std::sort(found.begin(), found.end(),
            [](const LeftoverTemporary& a, const LeftoverTemporary& b) { return a.fileName < b.fileName; });
  return found;
}

}  // namespace kov::kernel
