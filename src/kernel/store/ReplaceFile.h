#pragma once
// The one way a whole file is replaced: a unique temporary beside the target
// with the target's mode, written, flushed, renamed over the target, and the
// folder flushed. Readers and a power cut see the old or the new file under
// the name, never a part of one, and never no file at all. The temporary,
// `.<name>.<pid>-<serial>.tmp`, holds its writer's flock for as long as it
// exists (see StaleTemporaries.h); the lock stays with the descriptor.
#include <string>
#include <string_view>

#include "kernel/store/StaleTemporaries.h"

namespace kov::kernel {

class FileReplacement {
 public:
  FileReplacement() = default;
  // Removes the temporary when it was not committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary beside `target`. A symbolic link is followed, so that
  // the file it names is replaced and the link stays. The temporary gets the
  // mode of the existing target, else `newMode` (less the umask). False, with
  // the reason, when the target exists and is not a regular file or the
  // temporary cannot be created.
  bool begin(const std::string& target, std::string* error, unsigned newMode = 0666);

  // The temporary's descriptor (open for reading and writing) and name.
  int fd() const { return fd_; }
  const std::string& temporary() const { return temporary_; }
  const std::string& target() const { return target_; }

  // Writes all of `bytes` at the temporary's current position.
  bool write(std::string_view bytes);

  // Flushes the temporary (unless `sync` is false), renames it over the target
  // and flushes the folder. The descriptor stays open and now belongs to the
  // target's name; take it with releaseFd() or it is closed with this object.
  bool commit(std::string* error, bool sync = true);

  // The temporary has taken the target's name (also when the folder flush
  // after the rename failed).
  bool committed() const { return committed_; }

  // Hands the descriptor over to the caller.
  int releaseFd();

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool committed_ = false;
};

// Replaces `target` with `content` through a FileReplacement.
bool replaceFile(const std::string& target, std::string_view content, std::string* error = nullptr);

// The file a replacement of `target` replaces: where its chain of symbolic
// links ends (relative links resolved against their own folder).
std::string replacedFile(const std::string& target);

// Flushes the folder that holds `path`.
bool syncFolderOf(const std::string& path);

}  // namespace kov::kernel
