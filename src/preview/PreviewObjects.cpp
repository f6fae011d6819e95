/*
 * Finds kernel object numbers for a preview request. Each named object is taken from the design
 * through sources.findInDesign when found there. Otherwise it is loaded from libraries into a
 * reserved temporary number. An element's symbols take numbers counting down from kTempSymbol0,
 * and its package takes kTempObject0. A padstack is loaded into kTempObject1, then wrapped in a
 * symbol created at kTempObject2. Whatever an earlier request left at a reserved number is deleted
 * first, so repeated previews reuse the same numbers.
 */
#include "preview/PreviewObjects.h"

#include "kernel/Kernel.h"
#include "kernel/Objects.h"

namespace kov::preview {

namespace {

constexpr int kErrorPadstackNotWrapped = 76;

std::size_t kindIndex(PreviewKind kind) { return static_cast<std::size_t>(kind); }

// The item's own library first, then the kind's search sequence.
std::vector<std::string> librariesFor(const PreviewSources& sources, PreviewKind kind, bool withItemLibrary) {
  std::vector<std::string> libraries;
  // Empty paths are skipped, but duplicates are kept, so a library listed twice is tried twice.
  if (withItemLibrary && !sources.itemLibrary.empty()) libraries.push_back(sources.itemLibrary);
  for (const std::string& path : sources.search[kindIndex(kind)]) {
    if (!path.empty()) libraries.push_back(path);
  }
  return libraries;
}

}  // namespace

int32_t PreviewObjects::elementSymbolNumber(std::size_t position) {
  // Position 0 gets kTempSymbol0, position 2 gets kTempSymbol0 − 2. The subtraction is done in
  // int64 so that a large position cannot wrap around. Past kTempSymbolFurthest the result is 0,
  // which objectNumber treats as no number left, so such a symbol is only found in the design.
  const int64_t number = static_cast<int64_t>(kernel::kTempSymbol0) - static_cast<int64_t>(position);
  return number >= kernel::kTempSymbolFurthest ? static_cast<int32_t>(number) : 0;
}

PreviewObjectsResult PreviewObjects::collect(const PreviewRequest& request, const PreviewSources& sources) {
  PreviewObjectsResult result;
  switch (request.kind) {
    case PreviewKind::Element: {
      // An element's symbols and package are searched only in their kinds' sequences, never in the
      // item's own library.
      const std::vector<std::string> symbolLibraries = librariesFor(sources, PreviewKind::Symbol, false);
      for (std::size_t i = 0; i < request.symbols.size(); ++i) {
        result.numbers.push_back(
            objectNumber(sources, PreviewKind::Symbol, request.symbols[i], elementSymbolNumber(i), symbolLibraries));
      }
      result.second = objectNumber(sources, PreviewKind::Package, request.package, kernel::kTempObject0,
                                   librariesFor(sources, PreviewKind::Package, false));
      break;
    }
    case PreviewKind::Symbol:
    case PreviewKind::Package: {
      const int32_t reserved = request.kind == PreviewKind::Symbol ? kernel::kTempSymbol0 : kernel::kTempObject0;
      const int32_t number =
          objectNumber(sources, request.kind, request.name, reserved, librariesFor(sources, request.kind, true));
      result.numbers.push_back(number);
      // One object is previewed, so the same number fills both the list and second.
      result.second = number;
      break;
    }
    case PreviewKind::Padstack: {
      const int32_t padstack = objectNumber(sources, PreviewKind::Padstack, request.name, kernel::kTempObject1,
                                            librariesFor(sources, PreviewKind::Padstack, true));
      // A padstack that was not found is not wrapped; either way a zero result sets the error.
      const int32_t wrapped = padstack != 0 ? wrapPadstack(padstack, request.name) : 0;
      if (wrapped == 0) result.error = kErrorPadstackNotWrapped;
      result.numbers.push_back(wrapped);
      result.second = wrapped;
      break;
    }
  }
  return result;
}

int32_t PreviewObjects::inDesign(const PreviewSources& sources, PreviewKind kind, const std::string& name) const {
  if (name.empty() || !sources.findInDesign) return 0;
  const int32_t found = sources.findInDesign(kind, name);
  // A non-positive answer from the design lookup counts as not found.
  return found > 0 ? found : 0;
}

int32_t PreviewObjects::objectNumber(const PreviewSources& sources, PreviewKind kind, const std::string& name,
                                     int32_t reserved, const std::vector<std::string>& libraries) {
  if (name.empty()) return 0;
  if (const int32_t own = inDesign(sources, kind, name); own != 0) return own;
  if (reserved == 0) return 0;  // no reserved number left for it
  return loadReserved(reserved, name, libraries);
}

int32_t PreviewObjects::loadReserved(int32_t number, const std::string& name,
                                     const std::vector<std::string>& libraries) {
  // What an earlier selection left there goes first: one object per number.
  if (kernel_.S_Symbol(number) != 0) kernel_.OM_Delete(kernel_.DB_SymbMap(), number);
  for (const std::string& path : libraries) {
    const int32_t handle = kernel_.E_OpenLibrary(path, kernel::kSymbolLibType, 0);
    // Each library is opened and closed for one try, and the first one that loads the object wins;
    // a library that fails to open is skipped.
    if (handle <= 0) continue;
    int32_t loaded = 0;
    if (kernel_.E_OpenLibToRead(handle, name) > 0) loaded = kernel_.S_LoadSymbol(handle, number);
    kernel_.E_CloseLibrary(handle);
    if (loaded != 0) {
      kernel_.O_Rename(loaded, name);
      return loaded;
    }
  }
  return 0;
}

int32_t PreviewObjects::wrapPadstack(int32_t padstack, const std::string& name) {
  const int32_t number = kernel::kTempObject2;
  if (kernel_.S_Symbol(number) != 0) kernel_.OM_Delete(kernel_.DB_SymbMap(), number);
  const int32_t symbol = kernel_.S_CreateSymbol(number, name);
  // A symbol that cannot be made into a padstack is deleted again, so the reserved number is not
  // left holding half a result.
  if (symbol == 0) return 0;
  if (kernel_.S_MakePadStack(symbol, padstack) <= 0) {
    kernel_.OM_Delete(kernel_.DB_SymbMap(), symbol);
    return 0;
  }
  return symbol;
}

}  // namespace kov::preview
