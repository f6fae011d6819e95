/*
 * Builds the shared services object and answers two lookups: kernel strings are turned from the
 * kernel's pointer form into text, and messages go through the profile access object's lookup.
 */
#include "host/Services.h"

#include <utility>

namespace kov::host {

// The asker lambda holds the desktop reference, so the desktop has to outlive this object's
// profile.
Services::Services(kernel::Kernel& kernel, Desktop& desktop, support::UserSettings userSettings)
    : kernel(kernel), desktop(desktop), userSettings(std::move(userSettings)) {
  // The profile's Yes/No questions are the desktop's.
  profile.setAsker(
      [&desktop](const std::string& text, const std::string& title) { return desktop.question(text, title); });
}

std::string Services::kernelString(const std::string& key) const {
  return support::ProfileAccess::stringFromPointer(kernel.E_GetString(key));
}

std::string Services::message(std::string_view defaultText, std::string_view id) const {
  return profile.message(defaultText, id);
}

}  // namespace kov::host
