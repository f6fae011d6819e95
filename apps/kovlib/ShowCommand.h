#pragma once
// kovlib show: one library object printed whole, as text or as JSON, so that
// users can inspect and compare objects.
#include <iosfwd>
#include <string>

namespace kovlib {

struct ShowOptions {
  std::string workspace;
  std::string library;  // a library file of the workspace's library folder
  std::string name;     // the object
  bool json = false;
};

int runShow(const ShowOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kovlib
