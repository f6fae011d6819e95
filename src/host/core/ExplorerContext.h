#pragma once
// What every explorer routine reaches: the kernel, the desktop, the profile
// access object with the message lookup, the per-user store, and the
// explorer's process-wide state (one copy per loaded component).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Desktop.h"
#include "kernel/Kernel.h"
#include "kovexplr/SearchResult.h"
#include "support/FieldParser.h"
#include "support/ProfileAccess.h"
#include "support/UserSettings.h"

namespace kov {

namespace ui {
class Form;
}

// The directory variables of profile section "Tavro2K", named by their keys.
struct Directories {
  std::string JobDir;
  std::string LibDir;  // the library directory, shown in the explorer caption
  std::string SysDir;
  std::string QRN3JobDir;
  std::string ZELcml;
  std::string ZELudn;
  std::string ZELmod;
  std::string ZELsbk;
  std::string ZELwrk;
};

// One library list (also the kind's search sequence): entries from index 1,
// index 0 a placeholder, and the number of entries read last time.
struct LibraryList {
  std::vector<std::string> entries{std::string()};
  int32_t count = 0;

  int32_t upperBound() const { return static_cast<int32_t>(entries.size()) - 1; }
};

// Library lists by kind index: 0 elements, 1 symbols, 2 packages, 3 padstacks.
inline constexpr std::array<std::string_view, 4> kLibraryListSections = {"DEVLIBS", "SCHLIBS", "LAYLIBS",
                                                                         "PADLIBS"};

// Clipboard format numbers of the four kinds, from the kernel's shared strings.
struct ClipboardFormats {
  int32_t part = 0;
  int32_t symbol = 0;
  int32_t package = 0;
  int32_t padstack = 0;
};

// The locale-dependent font of every window.
struct DialogFont {
  std::string name;  // at most 80 characters
  int size = 8;
  int charset = 0;
  bool bold = false;
};

// The open design as the usage checks see it, kept by the design context refresh.
struct DesignContext {
  std::string designName;
  int32_t hierarchy = 0;  // current sheet object
  std::string hierarchyName;
  int32_t page = 0;  // current page index
  std::string pageName;
};

class ExplorerContext {
 public:
  ExplorerContext(Kernel& kernel, Desktop& desktop, UserSettings userSettings = UserSettings());
  virtual ~ExplorerContext();
  ExplorerContext(const ExplorerContext&) = delete;
  ExplorerContext& operator=(const ExplorerContext&) = delete;

  Kernel& kernel;
  Desktop& desktop;
  ProfileAccess profile;      // profile file and message lookup
  UserSettings userSettings;  // application "KOVWinXP", section "KOVEXPLR"

  // --- settings
  Directories dirs;
  std::array<LibraryList, 4> libraryLists;

  // --- the host entry object's state
  std::vector<EXP_SEARCHRESULT> dropData;     // filled by SetDropData
  std::vector<EXP_SEARCHRESULT> dropResults;  // delivered to the host by LoadDropData
  std::string serverPath;                     // SeverPath as the host set it
  std::string trimmedServerPath;              // taken once at start-up
  ui::Form* mainForm = nullptr;               // the explorer window, set at start-up
  std::string explorerTitle;                  // 5076 "Library Explorer"
  std::string helpFilePath;
  bool CanQuit = false;  // true only after the exit command
  ClipboardFormats clipboardFormats;
  bool inHouse = false;  // profile "INHOUSE" "Enabled"

  // --- commands: the last parsed command string
  ParsedCommand parsedCommand;

  // --- texts and help
  DialogFont dialogFont;
  int32_t helpTopic = 0;      // current help topic
  std::string questionTitle;  // module-wide question title, never assigned here

  DesignContext design;

  // Events of the explorer form, raised to the host entry object.
  std::function<void(std::string& module, std::string& command)> NotifyClass;
  std::function<void()> UploadDropData;
  // The four-button message box (frmTVRMsgBox::ShowMe), set by the component.
  std::function<int(const std::string& prompt, int32_t flags, const std::string& title)> fourButtonBox;

  // A kernel shared string, "" when unset.
  std::string kernelString(const std::string& key) const;
  // Message lookup: the translation of id, else the default text.
  std::string message(std::string_view defaultText, std::string_view id) const;
};

}  // namespace kov
