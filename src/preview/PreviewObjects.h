#pragma once
// The kernel objects the preview draws for one list item: objects of the open
// design as they are, the others loaded from their libraries under the
// reserved numbers (a padstack wrapped into a temporary symbol).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "preview/frmPreview.h"

namespace kov::kernel {
class Kernel;
}

namespace kov::preview {

// What the selected item stands for. For an element, the symbol names of its
// record's Symbol field (in order) and its package name.
struct PreviewRequest {
  PreviewKind kind = PreviewKind::Element;
  std::string name;
  std::vector<std::string> symbols;
  std::string package;
};

// Where objects not in the open design are found: the library of the list
// item first, then the kind's search sequence libraries (full paths), per kind
// 0 element, 1 symbol, 2 package, 3 padstack.
struct PreviewSources {
  std::string itemLibrary;
  std::array<std::vector<std::string>, 4> search;
  // The open design's object of that kind and name (0: none); unset: none.
  std::function<int32_t(PreviewKind kind, const std::string& name)> findInDesign;
};

struct PreviewObjectsResult {
  std::vector<int32_t> numbers;  // one per cboSyms entry
  int32_t second = 0;            // drawn in pane 1
  int error = 0;                 // library error to show (76: padstack not wrapped), 0 none
};

class PreviewObjects {
 public:
  explicit PreviewObjects(kernel::Kernel& kernel) : kernel_(kernel) {}
  PreviewObjectsResult collect(const PreviewRequest& request, const PreviewSources& sources);

  // The reserved number of an element's symbol at position (0-based): -73000,
  // -73001, -73002, then further ones down to kTempSymbolFurthest; 0 beyond.
  static int32_t elementSymbolNumber(std::size_t position);

 private:
  int32_t inDesign(const PreviewSources& sources, PreviewKind kind, const std::string& name) const;
  // Loads the named object from the first library holding it under the
  // reserved number (emptied first) and gives it its own name; 0 when none holds it.
  int32_t loadReserved(int32_t number, const std::string& name, const std::vector<std::string>& libraries);
  int32_t objectNumber(const PreviewSources& sources, PreviewKind kind, const std::string& name, int32_t reserved,
                       const std::vector<std::string>& libraries);
  // The padstack wrapped into the temporary symbol; 0 when that fails.
  int32_t wrapPadstack(int32_t padstack, const std::string& name);

  kernel::Kernel& kernel_;
};

}  // namespace kov::preview
