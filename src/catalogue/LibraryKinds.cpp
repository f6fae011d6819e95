/*
 * Looks up library kinds by tag or by file extension, composes the four levels of node keys and
 * splits a key back into its fields. It also computes the numeric tag of object list items. Keys
 * have the form tag|level|rest, which Parse reverses.
 */
#include "catalogue/LibraryKinds.h"

#include "catalogue/NameRules.h"
#include "host/Conversions.h"

namespace kov::catalogue {

int kindIndexOfTag(std::string_view tag) {
  // Tags compare after trimming and upper-casing, so " sym " gives the symbol kind, 1.
  const std::string upper = upperAscii(host::trimBlanks(tag));
  for (const LibraryKind& kind : kLibraryKinds) {
    if (upper == kind.tag) return kind.index;
  }
  return -1;
}

std::string extensionWord(std::string_view fileName) {
  // Only the last dot counts: "a.b.SYMBOL" gives "SYMBOL". A name ending in "." gives "", which
  // matches no kind.
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  return upperAscii(fileName.substr(dot + 1));
}

int kindIndexOfFileName(std::string_view fileName) {
  const std::string word = extensionWord(fileName);
  for (const LibraryKind& kind : kLibraryKinds) {
    if (word == kind.extensionWord) return kind.index;
  }
  return -1;
}

std::string kindFolderKey(int kind) { return std::string(Kind(kind).tag) + "|1"; }

std::string libraryKey(int kind, std::string_view fileName) {
  return std::string(Kind(kind).tag) + "|2|" + std::string(fileName);
}

// objectKey(kSymbolKind, 7) gives "SYM|3|7".
std::string objectKey(int kind, int32_t index) { return std::string(Kind(kind).tag) + "|3|" + std::to_string(index); }

std::string projectLibraryKey(int kind) {
  return std::string(Kind(kind).tag) + "|4|" + std::string(kProjectLibraryText);
}

NodeKey NodeKey::Parse(std::string_view key) {
  NodeKey parsed;
  const auto first = key.find('|');
  parsed.kindTag = upperAscii(host::trimBlanks(key.substr(0, first)));
  if (first == std::string_view::npos) {
    parsed.fieldCount = 1;
    return parsed;
  }
  const std::string_view afterFirst = key.substr(first + 1);
  const auto second = afterFirst.find('|');
  parsed.level = host::nearestInt32(leadingNumber(afterFirst.substr(0, second)));
  if (second == std::string_view::npos) {
    parsed.fieldCount = 2;
    return parsed;
  }
  // Any further "|" stays in rest: "pkg|2|a|b" gives tag "PKG", level 2 and rest "a|b". fieldCount
  // is 3 even when rest is empty.
  parsed.fieldCount = 3;
  parsed.rest = std::string(afterFirst.substr(second + 1));
  return parsed;
}

int32_t objectTag(int kind, bool fromProject, bool fromSystemLibrary) {
  // An element from the project gives 1 + 16 + 128 = 145; a symbol from a system library gives 4 +
  // 32 + 128 = 164.
  return Kind(kind).kindBit + (fromProject ? kProjectObjectBit : 0) + (fromSystemLibrary ? kSystemObjectBit : 0) +
         kObjectTagBase;
}

}  // namespace kov::catalogue
