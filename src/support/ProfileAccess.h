#pragma once
// The profile access object of the suite's support library: every profile
// read and write of the explorer goes through it, together with the message
// lookup and a few text helpers. The Yes/No question is asked through an
// injected asker so that the object needs no desktop.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/Messages.h"
#include "support/PrivateProfile.h"

namespace kov::support {

class ProfileAccess {
 public:
  // Shows text with title as a Yes/No question; true means yes.
  using Asker = std::function<bool(const std::string& text, const std::string& title)>;

  ProfileAccess() = default;
  explicit ProfileAccess(std::string iniFile);

  // 1. Path of the profile file.
  const std::string& IniFile() const { return iniFile_; }
  void setIniFile(std::string path);

  // 2. The value of key, or defaultValue when it is missing.
  std::string read(std::string_view section, std::string_view key, std::string_view defaultValue) const;

  // 3. Asks text as a Yes/No question under title; answer and the result are
  // true for yes. Without an asker the answer is no. The title is left as given.
  bool question(const std::string& text, std::string& title, bool& answer) const;
  void setAsker(Asker asker) { asker_ = std::move(asker); }

  // 4. Writes key; std::nullopt removes it. False when the file cannot be written.
  bool write(std::string_view section, std::string_view key, std::optional<std::string_view> value);

  // Writes key with text right after "=" as given, unquoted (see
  // PrivateProfile::writeVerbatim). False when the file cannot be written.
  bool writeVerbatim(std::string_view section, std::string_view key, std::string_view text);

  // 5. Localised message: the translation of id, else defaultText.
  std::string message(std::string_view defaultText, std::string_view id) const;
  Messages& messages() { return messages_; }
  const Messages& messages() const { return messages_; }

  // 6. A kernel string pointer as a string; a null pointer gives "".
  static std::string stringFromPointer(const char* text);

  // 7. dir with the platform separator "/" appended unless it already ends
  // with "/" or "\".
  static std::string dirWithSeparator(std::string_view dir);

  // Private-profile key removal; false when the file cannot be written.
  bool deleteKey(std::string_view section, std::string_view key);

  // The profile parsed once, for readers of many keys.
  PrivateProfile::Snapshot snapshot() const { return profile_.snapshot(); }
  const PrivateProfile& profile() const { return profile_; }

 private:
  std::string iniFile_;
  PrivateProfile profile_;
  Messages messages_;
  Asker asker_;
};

}  // namespace kov::support
