#pragma once
// kovlib copy and kovlib move: the explorer's transfer between libraries of a
// workspace, without a window.
#include <iosfwd>
#include <string>
#include <vector>

namespace kovlib {

struct TransferOptions {
  std::string workspace;
  // A library file of the workspace's library folder, or "(PROJECT LIBRARY)".
  std::string source;
  std::vector<std::string> names;
  std::string target;
  // The overwrite question's answer: "all" (Yes to all) or "none" (No).
  std::string overwrite = "none";
  bool move = false;
};

// One line per object and a summary; 0, 1 when an object failed, 2 for a bad request.
int runTransfer(const TransferOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kovlib
