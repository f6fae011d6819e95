#pragma once
// The explorer's three stores: the suite's profile file (directories, library
// lists, in-house flag), the per-user store (view state, window placement) and
// the kernel's shared strings; window placement and two file-name helpers.
#include <cstdint>
#include <string>
#include <string_view>

#include "host/ExplorerSettings.h"
#include "host/Presentation.h"
#include "host/Services.h"

namespace kov::controls {
class Form;
}

namespace kov::host {

inline constexpr std::string_view kDirectorySection = "Tavro2K";

// Profile file = kernel string "IniFile".
void setProfileFile(Services& services);

// The nine directory keys of "Tavro2K" in table order, each with its default
// (product name from the kernel, read for each default).
void ReadDirectories(Services& services, ExplorerSettings& settings);
// Writes "LibDir" = the library directory.
void SaveDirs(Services& services, const ExplorerSettings& settings);

// Rebuilds the four library lists from keys "1", "2", ... of their sections;
// a list ends at the first missing or empty key.
void ReadLibraryLists(const Services& services, ExplorerSettings& settings);
// Removes the keys the profile holds now and writes every list back.
void WriteLibraryLists(Services& services, const Presentation& presentation, ExplorerSettings& settings);
// Appends a path to the element list unless present (compared without case)
// and writes it under "DEVLIBS".
void AddElementLibrary(Services& services, ExplorerSettings& settings, const std::string& path);

// Removes one profile key: 0, or 1 after reporting message 99335.
int DeleteProfileKey(Services& services, const Presentation& presentation, std::string_view section,
                     std::string_view key);

// Per-user store ("KOVWinXP", "KOVEXPLR").
std::string getUserSetting(const Services& services, std::string_view key, std::string_view defaultValue);
bool saveUserSetting(Services& services, std::string_view key, std::string_view value);

// Saves the form's Top, Left, Height and Width in twips under its name.
void SaveWindowPlacement(Services& services, const controls::Form& form);
// Reads the saved placement; a position (almost) outside the work area is
// reset to 0 and makes the result false, sizes below 1 give the form's own.
bool GetWindowPlacement(const Services& services, const controls::Form& form, int32_t& top, int32_t& left,
                        int32_t& width, int32_t& height);

// The first free numbered file directory/base<n>extension; base becomes
// base<n>. A missing directory is replaced by the file system root. From
// n = 500 on base stays as it was and counting goes on to the first free name.
std::string UniqueFileName(std::string directory, std::string& base, std::string extension);

// The desktop's folder dialog; "" when cancelled.
std::string BrowseForFolder(Services& services, const std::string& prompt);

}  // namespace kov::host
