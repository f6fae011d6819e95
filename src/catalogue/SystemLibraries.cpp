/*
 * Holds, per library kind, the system library names read from the profile and answers whether a
 * file name is one of them.
 */
#include "catalogue/SystemLibraries.h"

#include "controls/TextNoCase.h"
#include "host/Conversions.h"
#include "support/ProfileAccess.h"

namespace kov::catalogue {

SystemLibraries::SystemLibraries() {
  // Until Fill runs, every list holds only the placeholder, so the test is false for any non-blank
  // name of a known kind.
  for (auto& list : lists) list.assign(1, SystemLibraryEntry{});
}

void SystemLibraries::Fill(const support::ProfileAccess& profile) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    std::vector<SystemLibraryEntry> list(1);
    const std::string_view section = kSystemLibrarySections[static_cast<std::size_t>(kind)];
    for (int key = 1;; ++key) {
      const std::string value = profile.read(section, std::to_string(key), "");
      if (value.empty()) break;
      const auto comma = value.find(',');
      SystemLibraryEntry entry;
      entry.name = value.substr(0, comma);
      if (comma != std::string::npos) {
        const std::string rest = value.substr(comma + 1);
        // The number is the text between the first and second comma: "abc,7,x" gives name "abc"
        // and the number read from "7". With no comma the number stays 0.
        entry.number = host::stringToInt32(rest.substr(0, rest.find(',')));
      }
      list.push_back(std::move(entry));
    }
    lists[static_cast<std::size_t>(kind)] = std::move(list);
  }
}

bool SystemLibraries::IsSystemLibrary(std::string_view name, bool inHouse) const {
  if (inHouse) return false;
  if (host::trimBlanks(name).empty()) return true;
  const int kind = kindIndexOfFileName(name);
  if (kind < 0) return true;
  const auto& list = lists[static_cast<std::size_t>(kind)];
  // Starts at 1 to skip the placeholder.
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (controls::equalsNoCase(list[i].name, name)) return true;
  }
  return false;
}

}  // namespace kov::catalogue
