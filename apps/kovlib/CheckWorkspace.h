#pragma once
// kovlib check --workspace: every library of a workspace's library folder
// checked as `check FILE...` checks it, and the temporary files that killed
// writers left there.
#include <iosfwd>
#include <string>

namespace kovlib {

// "OK"/"FAULT" per library, then "FAULT <path>: leftover temporary file of
// <library>" per temporary whose writer is gone (one a live writer holds is
// skipped). 0 when all is well, 1 for a fault, 2 when the workspace cannot be read.
int runCheckWorkspace(const std::string& workspace, std::ostream& out, std::ostream& err);

}  // namespace kovlib
