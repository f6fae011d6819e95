#pragma once
// kovlib list --workspace: one page of a library of a workspace, listed by the
// explorer's own listers, so that the command line shows what the explorer
// window shows: the same order, columns, fields and page arithmetic.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace kovlib {

struct WorkspaceListOptions {
  std::string workspace;  // folder with suite.ini (and design.json for the project library)
  // A library file name of the library folder ("BULK.PART"), "(PROJECT
  // LIBRARY)" with `kind`, or a node key ("PART|2|BULK.PART", "SYM|4|(PROJECT LIBRARY)").
  std::string library;
  std::string kind = "PART";  // kind tag for the project library
  int64_t page = 1;           // the explorer clamps it to 1 .. page count
  int64_t perPage = -1;       // -1: the workspace's "Items in Page"
  bool all = false;           // show all pages, whatever the workspace says
};

// Prints the listing; exit code 0, 1 for a workspace or library that cannot be
// read, 2 for a request that names no library.
int runWorkspaceList(const WorkspaceListOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kovlib
