#pragma once
// The four library kinds (element, symbol, package, padstack) with their tags,
// file extensions, icons and kind bits; the node keys that tree nodes and list
// items carry; node tags and the numeric tag of object list items.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kov::catalogue {

inline constexpr int kElementKind = 0;
inline constexpr int kSymbolKind = 1;
inline constexpr int kPackageKind = 2;
inline constexpr int kPadstackKind = 3;
inline constexpr int kKindCount = 4;

struct LibraryKind {
  int index;
  std::string_view tag;             // first field of every key: "PART", "SYM", "PKG", "PAD"
  std::string_view extension;       // ".PART"
  std::string_view extensionWord;   // "PART", "SYMBOL", "PACKAGE", "PADSTACK"
  std::string_view pattern;         // "*.PART"
  std::string_view folderIcon;      // "FOLDERPART"
  std::string_view openFolderIcon;  // "FOLDERPARTOPEN"
  std::string_view folderCaption;   // "Elements", "Symbols"; "Packages", "Padstacks" for the footprint branches
  std::string_view objectIcon;      // "PART"
  int32_t kindBit;                  // element 1, package 2, symbol 4, padstack 8
};

inline constexpr std::array<LibraryKind, kKindCount> kLibraryKinds = {{
    {kElementKind, "PART", ".PART", "PART", "*.PART", "FOLDERPART", "FOLDERPARTOPEN", "Elements", "PART", 1},
    {kSymbolKind, "SYM", ".SYMBOL", "SYMBOL", "*.SYMBOL", "FOLDERSYM", "FOLDERSYMOPEN", "Symbols", "SYM", 4},
    {kPackageKind, "PKG", ".PACKAGE", "PACKAGE", "*.PACKAGE", "FOLDERPKG", "FOLDERPKGOPEN", "Packages", "PKG", 2},
    {kPadstackKind, "PAD", ".PADSTACK", "PADSTACK", "*.PADSTACK", "FOLDERPAD", "FOLDERPADOPEN", "Padstacks", "PAD", 8},
}};

// The kind of a valid index (0..3).
inline const LibraryKind& Kind(int index) { return kLibraryKinds[static_cast<std::size_t>(index)]; }
inline bool isKindIndex(int index) { return index >= 0 && index < kKindCount; }

// The kind index of a kind tag (trimmed, without case); -1 for any other text.
int kindIndexOfTag(std::string_view tag);
// The kind index from a library file name's extension word (the text after
// its last ".", without case); -1 for any other extension.
int kindIndexOfFileName(std::string_view fileName);
// The text after the last "." in upper case ("" when the name has none).
std::string extensionWord(std::string_view fileName);

// Node tags.
inline constexpr std::string_view kFolderTag = "FOLD";
inline constexpr std::string_view kProjectTag = "LOCAL";
// The project library's text in keys and nodes.
inline constexpr std::string_view kProjectLibraryText = "(PROJECT LIBRARY)";

// Node key levels.
inline constexpr int kKindFolderLevel = 1;
inline constexpr int kLibraryLevel = 2;
inline constexpr int kObjectLevel = 3;
inline constexpr int kProjectLevel = 4;

// "PART|1", "PART|2|" + file, "PART|3|" + index, "PART|4|(PROJECT LIBRARY)".
std::string kindFolderKey(int kind);
std::string libraryKey(int kind, std::string_view fileName);
std::string objectKey(int kind, int32_t index);
std::string projectLibraryKey(int kind);

// A key split at "|": field 1 trimmed and upper-cased, field 2 read as a
// number, field 3 the rest of the key after the second "|".
struct NodeKey {
  int fieldCount = 0;   // 1 for a key without "|"
  std::string kindTag;  // field 1
  int level = 0;        // field 2
  std::string rest;     // field 3: file name, index or "(PROJECT LIBRARY)"

  static NodeKey Parse(std::string_view key);
  // The kind index of the kind tag, -1 when it is none of the four.
  int kind() const { return kindIndexOfTag(kindTag); }
};

// Object tag bits.
inline constexpr int32_t kObjectTagBase = 128;
inline constexpr int32_t kProjectObjectBit = 16;
inline constexpr int32_t kSystemObjectBit = 32;

// The numeric tag of an object list item: kind bit + 16 from the project
// library + 32 from a system library + 128.
int32_t objectTag(int kind, bool fromProject, bool fromSystemLibrary);

}  // namespace kov::catalogue
