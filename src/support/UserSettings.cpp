/*
 * Finds the per-user settings folder from the environment and reads or stores single keys of one
 * section in the file there, building a PrivateProfile for each call.
 */
#include "support/UserSettings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <utility>

#include "support/PrivateProfile.h"

namespace kov::support {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::filesystem::path homeFolder() {
  std::string home = environment("HOME");
  // An empty HOME counts as unset: the user's password database entry is tried, then the working
  // directory ".".
  if (!home.empty()) return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    return user->pw_dir;
  }
  return ".";
}

}  // namespace

UserSettings::UserSettings() : folder_(defaultFolder()) {}

UserSettings::UserSettings(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path UserSettings::defaultFolder() {
  std::string own = environment("KOV_USER_CONFIG_DIR");
  if (!own.empty()) return own;
  std::filesystem::path xdg = environment("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME such as "cfg" is ignored and the HOME fallback is used.
  if (xdg.is_absolute()) return xdg / "kovexplr";
  return homeFolder() / ".config" / "kovexplr";
}

std::filesystem::path UserSettings::filePath() const { return folder_ / (std::string(kApplication) + ".ini"); }

std::string UserSettings::get(std::string_view key, std::string_view defaultValue) const {
  return PrivateProfile(filePath()).read(kSection, key, defaultValue);
}

bool UserSettings::save(std::string_view key, std::string_view value) {
  std::error_code ec;
  // An existing folder is not an error; the error_code form turns failure into false instead of
  // throwing.
  std::filesystem::create_directories(folder_, ec);
  if (ec) return false;
  return PrivateProfile(filePath()).write(kSection, key, value);
}

}  // namespace kov::support
