/*
 * Builds the explorer's process-wide context and answers its two lookups: kernel strings converted
 * from the kernel's pointer form, and messages through the profile access object.
 */
#include "host/core/ExplorerContext.h"

#include <utility>

namespace kov {

// The kernel and the desktop are held by reference and must outlive the context; the user settings
// are moved in.
ExplorerContext::ExplorerContext(Kernel& kernel, Desktop& desktop, UserSettings userSettings)
    : kernel(kernel), desktop(desktop), userSettings(std::move(userSettings)) {}

ExplorerContext::~ExplorerContext() = default;

std::string ExplorerContext::kernelString(const std::string& key) const {
  return ProfileAccess::stringFromPointer(kernel.E_GetString(key));
}

std::string ExplorerContext::message(std::string_view defaultText, std::string_view id) const {
  return profile.message(defaultText, id);
}

}  // namespace kov
