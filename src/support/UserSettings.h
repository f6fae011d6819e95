#pragma once
// The per-user settings store of the explorer (application "KOVWinXP",
// section "KOVEXPLR"): view state and window placement, kept as strings in
// <folder>/KOVWinXP.ini under the user's configuration folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace kov::support {

class UserSettings {
 public:
  static constexpr std::string_view kApplication = "KOVWinXP";
  static constexpr std::string_view kSection = "KOVEXPLR";

  // Uses defaultFolder().
  UserSettings();
  explicit UserSettings(std::filesystem::path folder);

  // $KOV_USER_CONFIG_DIR when set, else $XDG_CONFIG_HOME/kovexplr (an absolute
  // XDG_CONFIG_HOME only), else $HOME/.config/kovexplr; empty variables count
  // as unset.
  static std::filesystem::path defaultFolder();

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path filePath() const;

  std::string get(std::string_view key, std::string_view defaultValue) const;
  // Creates the folder when needed; false when the value could not be stored.
  bool save(std::string_view key, std::string_view value);

 private:
  std::filesystem::path folder_;
};

}  // namespace kov::support
