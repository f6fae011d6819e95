/*
 * Reads and writes the explorer's settings across the profile file, the per-user store and the
 * kernel strings. setProfileFile has to run before any profile read or write, because the profile
 * access object uses the file it names. ReadLibraryLists sets each list's count to the number of
 * keys it found, WriteLibraryLists deletes exactly that many keys before writing the lists back,
 * and AddElementLibrary raises the count so a later write also removes the key it added. Profile
 * delete failures are reported through the write-error box.
 */
#include "host/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "controls/Form.h"
#include "controls/TextNoCase.h"
#include "host/Conversions.h"
#include "host/MessageBox.h"

namespace kov::host {

namespace {

std::string product(const Services& services) { return services.kernelString("PRODUCT_NAME"); }

// Rounds to the nearest whole twip, halves away from zero, so 1234.5 is saved as "1235".
std::string twipsText(double twips) { return std::to_string(static_cast<long long>(std::llround(twips))); }

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

// Must precede every profile access; an unset kernel string gives an empty file name.
void setProfileFile(Services& services) { services.profile.setIniFile(services.kernelString("IniFile")); }

void ReadDirectories(Services& services, ExplorerSettings& settings) {
  auto read = [&](std::string_view key, const std::string& defaultValue) {
    return services.profile.read(kDirectorySection, key, defaultValue);
  };
  Directories& d = settings.dirs;
  d.JobDir = read("JobDir", "/" + product(services) + "/JOB");
  d.LibDir = read("LibDir", "/" + product(services) + "/LIB");
  d.SysDir = read("SysDir", "/" + product(services) + "/SYS");
  d.QRN3JobDir = read("QRN3JobDir", "/CADJOB");
  d.ZELcml = read("ZELcml", "/" + product(services) + "/ZEL_CML");
  d.ZELudn = read("ZELudn", "/" + product(services) + "/ZEL_UDN");
  d.ZELmod = read("ZELmod", "/" + product(services) + "/ZEL_MOD");
  d.ZELsbk = read("ZELsbk", "/" + product(services) + "/ZEL_SBK");
  d.ZELwrk = read("ZELwrk", "/" + product(services) + "/ZEL_WRK");
  // Runs after LibDir is read, so the folders are filled from the value just loaded.
  settings.libraryFolders.fill(d.LibDir);
}

void SaveDirs(Services& services, const ExplorerSettings& settings) {
  services.profile.write(kDirectorySection, "LibDir", settings.dirs.LibDir);
}

// One snapshot serves every read, so all four lists come from the same state of the file.
void ReadLibraryLists(const Services& services, ExplorerSettings& settings) {
  const support::PrivateProfile::Snapshot profile = services.profile.snapshot();
  for (std::size_t kind = 0; kind < kLibraryListSections.size(); ++kind) {
    LibraryList& list = settings.libraryLists[kind];
    // Resetting also zeroes count, so a section with no keys leaves nothing for the next write to
    // delete.
    list = LibraryList();
    for (int n = 1;; ++n) {
      std::string value = profile.read(kLibraryListSections[kind], std::to_string(n), "");
      // Numbering stops at the first gap: with keys "1", "2" and "4", only two entries are read.
      if (value.empty()) break;
      list.entries.push_back(std::move(value));
      ++list.count;
    }
  }
}

// Deletes first and then writes. For example, a list read with 5 entries and cut to 3 deletes keys
// "1" to "5" and writes "1" to "3", so no stale "4" or "5" remains.
void WriteLibraryLists(Services& services, const Presentation& presentation, ExplorerSettings& settings) {
  for (std::size_t kind = 0; kind < kLibraryListSections.size(); ++kind) {
    for (int32_t i = 1; i <= settings.libraryLists[kind].count; ++i) {
      // A failed delete is reported, but the loop goes on with the other keys.
      DeleteProfileKey(services, presentation, kLibraryListSections[kind], std::to_string(i));
    }
  }
  for (std::size_t kind = 0; kind < kLibraryListSections.size(); ++kind) {
    LibraryList& list = settings.libraryLists[kind];
    // Entries start at index 1, and index 0 is the placeholder, so key n holds entries[n].
    for (int32_t i = 1; i <= list.upperBound(); ++i) {
      services.profile.write(kLibraryListSections[kind], std::to_string(i), list.entries[static_cast<std::size_t>(i)]);
    }
    // The keys the profile holds now: the next write removes exactly these.
    list.count = list.upperBound();
  }
}

void AddElementLibrary(Services& services, ExplorerSettings& settings, const std::string& path) {
  LibraryList& list = settings.libraryLists[0];
  for (int32_t i = 1; i <= list.upperBound(); ++i) {
    if (controls::equalsNoCase(list.entries[static_cast<std::size_t>(i)], path)) return;
  }
  list.entries.push_back(path);
  // After the push the new entry's index is its key. With 3 entries the path is written as key
  // "4".
  services.profile.write(kLibraryListSections[0], std::to_string(list.upperBound()), path);
  // The count rises to cover the new key, so the next WriteLibraryLists deletes it as well.
  list.count = std::max(list.count, list.upperBound());
}

int DeleteProfileKey(Services& services, const Presentation& presentation, std::string_view section,
                     std::string_view key) {
  // Clears errno first, so a value left by an earlier call is not reported as this failure's
  // cause.
  errno = 0;
  if (services.profile.deleteKey(section, key)) return 0;
  const int error = errno;
  // When errno is still 0, empty text is passed and the write error shows no system reason.
  ShowWriteError(services, presentation, services.profile.IniFile(), error != 0 ? std::strerror(error) : std::string());
  return 1;
}

std::string getUserSetting(const Services& services, std::string_view key, std::string_view defaultValue) {
  return services.userSettings.get(key, defaultValue);
}

bool saveUserSetting(Services& services, std::string_view key, std::string_view value) {
  return services.userSettings.save(key, value);
}

void SaveWindowPlacement(Services& services, const controls::Form& form) {
  saveUserSetting(services, form.name() + "_TOP", twipsText(form.top()));
  saveUserSetting(services, form.name() + "_LEFT", twipsText(form.left()));
  saveUserSetting(services, form.name() + "_HEIGHT", twipsText(form.height()));
  saveUserSetting(services, form.name() + "_WIDTH", twipsText(form.width()));
}

// Only top and left can make the result false; a missing or too-small size just falls back to the
// form's current size.
bool GetWindowPlacement(const Services& services, const controls::Form& form, int32_t& top, int32_t& left,
                        int32_t& width, int32_t& height) {
  bool result = true;
  const PixelRect work = services.desktop.workArea();
  // The work area is converted from pixels to twips. For example, 768 pixels at 15 twips per pixel
  // gives 11520.
  const double workHeight = (work.bottom - work.top) * services.desktop.twipsPerPixelY();
  const double workWidth = (work.right - work.left) * services.desktop.twipsPerPixelX();

  // An unsaved value defaults to -1, which fails the range checks below.
  top = stringToInt32(getUserSetting(services, form.name() + "_TOP", "-1"));
  left = stringToInt32(getUserSetting(services, form.name() + "_LEFT", "-1"));
  height = stringToInt32(getUserSetting(services, form.name() + "_HEIGHT", "-1"));
  width = stringToInt32(getUserSetting(services, form.name() + "_WIDTH", "-1"));

  // A position must leave a fortieth of the work area visible. With 11520 twips that is 288, so a
  // top of 11300 is reset to 0 and the result is false.
  if (top + workHeight / 40 > workHeight || top < 0) {
    top = 0;
    result = false;
  }
  if (left + workWidth / 40 > workWidth || left < 0) {
    left = 0;
    result = false;
  }
  // Sizes are not clamped to the work area; only values below 1 are replaced.
  if (height < 1) height = nearestInt32(form.height());
  if (width < 1) width = nearestInt32(form.width());
  return result;
}

std::string UniqueFileName(std::string directory, std::string& base, std::string extension) {
  std::error_code ec;
  // The drive root of the original is the file system root here.
  if (!std::filesystem::is_directory(directory, ec)) directory = "";
  // A missing directory becomes "", then "/". An existing "/lib" becomes "/lib/".
  if (directory.empty() || directory.back() != '/') directory += '/';
  // An extension "txt" becomes ".txt", and an empty one becomes ".".
  if (extension.empty() || extension.front() != '.') extension.insert(extension.begin(), '.');

  constexpr int kNumberedLimit = 500;
  // Counting starts at 1 and there is no upper bound. With Lib1.sym and Lib2.sym present, base
  // "Lib" gives ".../Lib3.sym" and base becomes "Lib3".
  for (int n = 1;; ++n) {
    const std::string candidate = directory + base + std::to_string(n);
    if (fileExists(candidate + extension)) continue;
    // Below the limit the caller's base takes the number; from the limit on it stays.
    if (n < kNumberedLimit) base += std::to_string(n);
    return candidate + extension;
  }
}

std::string BrowseForFolder(Services& services, const std::string& prompt) {
  std::string folder = services.desktop.browseForFolder(prompt);
  // Everything from the first NUL character on is dropped, so only the text before it is returned
  // as the path.
  if (const auto zero = folder.find('\0'); zero != std::string::npos) folder.resize(zero);
  return folder;
}

}  // namespace kov::host
