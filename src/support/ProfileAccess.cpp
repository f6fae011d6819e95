/*
 * Forwards profile reads, writes and key removal to the held PrivateProfile, message lookups to
 * the held Messages and the Yes/No question to the injected asker; setIniFile keeps the stored
 * path string and the profile's path equal, and the constructor goes through it so both start set.
 */
#include "support/ProfileAccess.h"

#include <utility>

namespace kov::support {

ProfileAccess::ProfileAccess(std::string iniFile) { setIniFile(std::move(iniFile)); }

void ProfileAccess::setIniFile(std::string path) {
  iniFile_ = std::move(path);
  profile_.setPath(iniFile_);
}

std::string ProfileAccess::read(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  return profile_.read(section, key, defaultValue);
}

bool ProfileAccess::question(const std::string& text, std::string& title, bool& answer) const {
  // With no asker set the answer is false; the result always equals answer, and title is only
  // passed on.
  answer = asker_ ? asker_(text, title) : false;
  return answer;
}

bool ProfileAccess::write(std::string_view section, std::string_view key, std::optional<std::string_view> value) {
  return profile_.write(section, key, value);
}

bool ProfileAccess::writeVerbatim(std::string_view section, std::string_view key, std::string_view text) {
  return profile_.writeVerbatim(section, key, text);
}

std::string ProfileAccess::message(std::string_view defaultText, std::string_view id) const {
  return messages_.lookup(defaultText, id);
}

std::string ProfileAccess::stringFromPointer(const char* text) {
  return text == nullptr ? std::string() : std::string(text);
}

std::string ProfileAccess::dirWithSeparator(std::string_view dir) {
  std::string out(dir);
  // Example: "lib" gives "lib/", "lib\" stays as is, and an empty dir gives "/".
  if (out.empty() || (out.back() != '/' && out.back() != '\\')) out += '/';
  return out;
}

bool ProfileAccess::deleteKey(std::string_view section, std::string_view key) {
  return profile_.removeKey(section, key);
}

}  // namespace kov::support
