#pragma once
// The explorer's message box (standard, or the four-button box when flags
// hold 8), the numbered library errors and the write error.
#include <cstdint>
#include <optional>
#include <string>

#include "host/Presentation.h"
#include "host/Services.h"

namespace kov::host {

// Message box flags as the platform numbers them.
inline constexpr int32_t kMbYesNoCancel = 3;
inline constexpr int32_t kMbFourButtons = 8;  // Yes, No, Yes To All, Cancel
inline constexpr int32_t kMbIconStop = 16;
inline constexpr int32_t kMbIconQuestion = 32;
inline constexpr int32_t kMbIconExclamation = 48;
inline constexpr int32_t kMbIconInformation = 64;
inline constexpr int32_t kMbDefaultButtonMask = 0x300;
inline constexpr int32_t kMbSystemModal = 0x1000;

// Message box results.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdYesToAll = 8;

// Shows prompt with flags; a missing title is the kernel's "PRODUCT_NAME".
// Returns the pressed button.
int MessageBoxEx(Services& services, const Presentation& presentation, const std::string& prompt, int32_t flags,
                 const std::optional<std::string>& title = std::nullopt);

struct LibraryErrorText {
  std::string text;
  int32_t icon = kMbIconStop;
};
// The message of a numbered library error with the name inserted, and its icon.
LibraryErrorText libraryErrorMessage(const Services& services, int number, const std::string& name);
// Title of the library errors: product - explorer title (question title).
std::string libraryErrorTitle(const Services& services, const Presentation& presentation);
void ShowLibraryError(Services& services, const Presentation& presentation, int number, const std::string& name);

// 99335 "Can't create/write to file: " & path with the exclamation icon under
// the text of the current error (the product name when there is none).
void ShowWriteError(Services& services, const Presentation& presentation, const std::string& path,
                    const std::string& errorText);

}  // namespace kov::host
