/*
 * Reads and writes the explorer's profile and per-user settings through ExplorerContext.
 * SetProfileFile points ctx.profile at the ini file named by the kernel string IniFile, and the
 * directory, library-list and delete functions below all go through ctx.profile, so that path
 * decides which file they touch. Library lists live in one section per kind under the keys "1",
 * "2", ... and so on. Each LibraryList's count records how many of those keys the profile holds,
 * so the next write can delete them first. Window placement goes to the user-settings store under
 * the form name plus _TOP, _LEFT, _HEIGHT and _WIDTH, as rounded twips.
 */
#include "host/core/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "controls/Form.h"
#include "controls/TextNoCase.h"
#include "host/core/Conversions.h"
#include "host/core/MessageBox.h"

namespace kov {

namespace {

std::string product(ExplorerContext& ctx) { return ctx.kernelString("PRODUCT_NAME"); }

// Rounds half away from zero before printing, e.g. 1234.5 becomes "1235" and -0.5 becomes "-1".
std::string twipsText(double twips) { return std::to_string(static_cast<long long>(std::llround(twips))); }

// The error_code overload reports filesystem errors instead of throwing, so any such error counts
// as the file not existing.
bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

void SetProfileFile(ExplorerContext& ctx) { ctx.profile.setIniFile(ctx.kernelString("IniFile")); }

void ReadDirectories(ExplorerContext& ctx) {
  auto read = [&](std::string_view key, const std::string& defaultValue) {
    return ctx.profile.read(kDirectorySection, key, defaultValue);
  };
  Directories& d = ctx.dirs;
  // Each directory falls back to a path under the product name when the profile has no value, e.g.
  // "/" + product + "/JOB". QRN3JobDir's default does not depend on the product.
  d.JobDir = read("JobDir", "/" + product(ctx) + "/JOB");
  d.LibDir = read("LibDir", "/" + product(ctx) + "/LIB");
  d.SysDir = read("SysDir", "/" + product(ctx) + "/SYS");
  d.QRN3JobDir = read("QRN3JobDir", "/CADJOB");
  d.ZELcml = read("ZELcml", "/" + product(ctx) + "/ZEL_CML");
  d.ZELudn = read("ZELudn", "/" + product(ctx) + "/ZEL_UDN");
  d.ZELmod = read("ZELmod", "/" + product(ctx) + "/ZEL_MOD");
  d.ZELsbk = read("ZELsbk", "/" + product(ctx) + "/ZEL_SBK");
  d.ZELwrk = read("ZELwrk", "/" + product(ctx) + "/ZEL_WRK");
}

// Only LibDir is written back; this function writes no other directory.
void SaveDirs(ExplorerContext& ctx) { ctx.profile.write(kDirectorySection, "LibDir", ctx.dirs.LibDir); }

void ReadLibraryLists(ExplorerContext& ctx) {
  // All reads in the loop come from this one snapshot rather than from the file.
  const PrivateProfile::Snapshot profile = ctx.profile.snapshot();
  for (std::size_t kind = 0; kind < kLibraryListSections.size(); ++kind) {
    LibraryList& list = ctx.libraryLists[kind];
    list = LibraryList();
    for (int n = 1;; ++n) {
      // Keys run "1", "2", ... and the first missing or empty value ends the list, so an entry
      // after a gap is not read.
      std::string value = profile.read(kLibraryListSections[kind], std::to_string(n), "");
      if (value.empty()) break;
      list.entries.push_back(std::move(value));
      ++list.count;
    }
  }
}

void WriteLibraryLists(ExplorerContext& ctx) {
  // Keys 1..count are deleted first, so that when a list has shrunk, keys past its new end do not
  // survive in the profile.
  for (std::size_t kind = 0; kind < kLibraryListSections.size(); ++kind) {
    for (int32_t i = 1; i <= ctx.libraryLists[kind].count; ++i) {
      DeleteProfileKey(ctx, kLibraryListSections[kind], std::to_string(i));
    }
  }
  for (std::size_t kind = 0; kind < kLibraryListSections.size(); ++kind) {
    LibraryList& list = ctx.libraryLists[kind];
    // Entries are written by index from 1, so entries[i] goes under key i.
    for (int32_t i = 1; i <= list.upperBound(); ++i) {
      ctx.profile.write(kLibraryListSections[kind], std::to_string(i), list.entries[static_cast<std::size_t>(i)]);
    }
    // The keys the profile holds now: the next write removes exactly these.
    list.count = list.upperBound();
  }
}

void AddElementLibrary(ExplorerContext& ctx, const std::string& path) {
  LibraryList& list = ctx.libraryLists[0];
  for (int32_t i = 1; i <= list.upperBound(); ++i) {
    // Paths compare without case; a path already in the list is neither added nor written again.
    if (ui::EqualsNoCase(list.entries[static_cast<std::size_t>(i)], path)) return;
  }
  list.entries.push_back(path);
  // Only the new key is written, numbered by the list's new upper bound; the rest of the section
  // is left as it is.
  ctx.profile.write(kLibraryListSections[0], std::to_string(list.upperBound()), path);
  // count never shrinks here, so keys that are already stored still get deleted by the next
  // WriteLibraryLists.
  list.count = std::max(list.count, list.upperBound());
}

int DeleteProfileKey(ExplorerContext& ctx, std::string_view section, std::string_view key) {
  // errno is cleared first so that a value read after a failing deleteKey comes from that call.
  // With no errno set, the error box gets an empty reason. The function returns 0 on success and 1
  // after showing the error.
  errno = 0;
  if (ctx.profile.deleteKey(section, key)) return 0;
  const int error = errno;
  ShowWriteError(ctx, ctx.profile.IniFile(), error != 0 ? std::strerror(error) : std::string());
  return 1;
}

std::string GetUserSetting(ExplorerContext& ctx, std::string_view key, std::string_view defaultValue) {
  return ctx.userSettings.get(key, defaultValue);
}

bool SaveUserSetting(ExplorerContext& ctx, std::string_view key, std::string_view value) {
  return ctx.userSettings.save(key, value);
}

void SaveWindowPlacement(ExplorerContext& ctx, const ui::Form& form) {
  SaveUserSetting(ctx, form.name() + "_TOP", twipsText(form.top()));
  SaveUserSetting(ctx, form.name() + "_LEFT", twipsText(form.left()));
  SaveUserSetting(ctx, form.name() + "_HEIGHT", twipsText(form.height()));
  SaveUserSetting(ctx, form.name() + "_WIDTH", twipsText(form.width()));
}

bool GetWindowPlacement(ExplorerContext& ctx, const ui::Form& form, int32_t& top, int32_t& left, int32_t& width,
                        int32_t& height) {
  // Returns false when a stored top or left was missing or off the work area and was reset to 0;
  // missing settings read as -1 and fail the < 0 test.
  bool result = true;
  const PixelRect work = ctx.desktop.workArea();
  const double workHeight = (work.bottom - work.top) * ctx.desktop.twipsPerPixelY();
  const double workWidth = (work.right - work.left) * ctx.desktop.twipsPerPixelX();

  top = StringToInt32(GetUserSetting(ctx, form.name() + "_TOP", "-1"));
  left = StringToInt32(GetUserSetting(ctx, form.name() + "_LEFT", "-1"));
  height = StringToInt32(GetUserSetting(ctx, form.name() + "_HEIGHT", "-1"));
  width = StringToInt32(GetUserSetting(ctx, form.name() + "_WIDTH", "-1"));

  // Example: a work area 10000 twips high allows a top of at most 9750, since 9750 + 250 is not
  // above 10000.
  if (top + workHeight / 40 > workHeight || top < 0) {
    top = 0;
    result = false;
  }
  if (left + workWidth / 40 > workWidth || left < 0) {
    left = 0;
    result = false;
  }
  // Size is not checked against the work area; a missing or non-positive size takes the form's
  // current one.
  if (height < 1) height = NearestInt32(form.height());
  if (width < 1) width = NearestInt32(form.width());
  return result;
}

// Tries base1, base2, ... in the directory and returns the first path that does not exist.
// Example: directory "/tmp", base "job", extension "txt", with /tmp/job1.txt present, gives
// "/tmp/job2.txt" and base becomes "job2".
std::string UniqueFileName(std::string directory, std::string& base, std::string extension) {
  std::error_code ec;
  // The drive root of the original is the file system root here.
  if (!std::filesystem::is_directory(directory, ec)) directory = "";
  // A missing trailing slash is added, so a directory that does not exist becomes "/".
  if (directory.empty() || directory.back() != '/') directory += '/';
  // The extension gets its dot unless it already starts with one, so "txt" and ".txt" both give
  // ".txt".
  if (extension.empty() || extension.front() != '.') extension.insert(extension.begin(), '.');

  constexpr int kNumberedLimit = 500;
  for (int n = 1;; ++n) {
    const std::string candidate = directory + base + std::to_string(n);
    if (fileExists(candidate + extension)) continue;
    // Below the limit the caller's base takes the number; from the limit on it stays.
    if (n < kNumberedLimit) base += std::to_string(n);
    return candidate + extension;
  }
}

std::string BrowseForFolder(ExplorerContext& ctx, const std::string& prompt) {
  std::string folder = ctx.desktop.browseForFolder(prompt);
  // The text is cut at the first NUL character, and anything after it is dropped.
  if (const auto zero = folder.find('\0'); zero != std::string::npos) folder.resize(zero);
  return folder;
}

}  // namespace kov
