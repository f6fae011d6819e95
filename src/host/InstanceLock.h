#pragma once
// The previous-instance test: a per-user lock file held while the explorer
// window is loaded.
#include <filesystem>

namespace kov::host {

class InstanceLock {
 public:
  static constexpr const char* kFileName = "KOVexplr.lock";

  InstanceLock() = default;
  ~InstanceLock() { release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock file in folder; false only when another instance holds it.
  // A folder where no lock can be made does not stop the explorer.
  bool tryAcquire(const std::filesystem::path& folder);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace kov::host
