#pragma once
// Command-line parsing of kovlib and the choice of its command.
#include <iosfwd>

namespace kovlib {

// Parses the arguments and runs the command; returns the exit code (2 for a
// usage error).
int runKovlib(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace kovlib
