#pragma once
// kovlib delete, rename, rmlib, renlib and newlib: the explorer's library
// maintenance on a workspace, without a window. The command line is the
// confirmation: the delete questions are answered Yes; the used-in-project
// question by --force-used.
#include <iosfwd>
#include <string>
#include <vector>

namespace kovlib {

struct DeleteOptions {
  std::string workspace;
  // A library file of the library folder, or "(PROJECT LIBRARY)" for objects of the open design.
  std::string library;
  std::vector<std::string> names;
  std::string kind = "PART";  // the kind of the design's objects: PART, SYM, PKG or PAD
  bool forceUsed = false;     // Yes to "Selected ... Used in Project"
};
int runDelete(const DeleteOptions& options, std::ostream& out, std::ostream& err);

struct RenameOptions {
  std::string workspace;
  std::string library;
  std::string oldName;
  std::string newName;
};
int runRename(const RenameOptions& options, std::ostream& out, std::ostream& err);

// rmlib: the library file is deleted; the search sequences are saved afterwards.
int runRemoveLibrary(const std::string& workspace, const std::string& library, std::ostream& out, std::ostream& err);
// renlib: the library file takes the new display name; the search sequences are saved afterwards.
int runRenameLibrary(const std::string& workspace, const std::string& library, const std::string& newName,
                     std::ostream& out, std::ostream& err);

struct NewLibraryOptions {
  std::string workspace;
  std::string kind;  // 0-3, element, symbol, package or padstack
  std::string name;  // empty: the provisional name stays
};
int runNewLibrary(const NewLibraryOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kovlib
