#pragma once
// kovlib import-kicad: KiCad 6 symbol and footprint libraries into the library
// folder of a workspace, as element, symbol, package and padstack libraries.
#include <iosfwd>
#include <string>
#include <vector>

namespace kovlib {

struct ImportKicadOptions {
  std::string workspace;           // made (empty) when it holds no suite.ini
  std::vector<std::string> paths;  // .kicad_sym files, .pretty folders, folders holding them
  std::string prefix;              // put before every library name
  bool update = false;             // into libraries of the same names, replacing changed objects
  bool addToSearch = false;        // the libraries written join their kind's search sequence
};

// 0 when every file was imported, 1 when a file was refused or a library could
// not be written (the others are imported), 2 for a bad request.
int runImportKicad(const ImportKicadOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kovlib
