#include "catalogue/LibraryKinds.h"

#include "catalogue/NameRules.h"
#include "host/Conversions.h"

namespace kov::catalogue {

int KindIndexOfTag(std::string_view tag) {
  const std::string upper = UpperAscii(host::TrimBlanks(tag));
  for (const LibraryKind& kind : kLibraryKinds) {
    if (upper == kind.tag) return kind.index;
  }
  return -1;
}

std::string ExtensionWord(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  return UpperAscii(fileName.substr(dot + 1));
}

int KindIndexOfFileName(std::string_view fileName) {
  const std::string word = ExtensionWord(fileName);
  for (const LibraryKind& kind : kLibraryKinds) {
    if (word == kind.extensionWord) return kind.index;
  }
  return -1;
}

std::string KindFolderKey(int kind) { return std::string(Kind(kind).tag) + "|1"; }

std::string LibraryKey(int kind, std::string_view fileName) {
  return std::string(Kind(kind).tag) + "|2|" + std::string(fileName);
}

std::string ObjectKey(int kind, int32_t index) { return std::string(Kind(kind).tag) + "|3|" + std::to_string(index); }

std::string ProjectLibraryKey(int kind) {
  return std::string(Kind(kind).tag) + "|4|" + std::string(kProjectLibraryText);
}

NodeKey NodeKey::Parse(std::string_view key) {
  NodeKey parsed;
  const auto first = key.find('|');
  parsed.kindTag = UpperAscii(host::TrimBlanks(key.substr(0, first)));
  if (first == std::string_view::npos) {
    parsed.fieldCount = 1;
    return parsed;
  }
  const std::string_view afterFirst = key.substr(first + 1);
  const auto second = afterFirst.find('|');
  parsed.level = host::NearestInt32(LeadingNumber(afterFirst.substr(0, second)));
  if (second == std::string_view::npos) {
    parsed.fieldCount = 2;
    return parsed;
  }
  parsed.fieldCount = 3;
  parsed.rest = std::string(afterFirst.substr(second + 1));
  return parsed;
}

int32_t ObjectTag(int kind, bool fromProject, bool fromSystemLibrary) {
  return Kind(kind).kindBit + (fromProject ? kProjectObjectBit : 0) + (fromSystemLibrary ? kSystemObjectBit : 0) +
         kObjectTagBase;
}

}  // namespace kov::catalogue
