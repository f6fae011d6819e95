/*
 * Parses and replays options-dialog commands. parse checks the text against kShapes and stores
 * each command as its words; run later applies them in order to the shown dialog through
 * runCommand, printing one line per command and counting the failures.
 */
#include "OptionsScript.h"

#include "ScriptText.h"
#include "dialogs/frmOptions.h"

namespace kovhost {

namespace {

// runCommand handles exactly these ten names, and parse hands this table to parseCommands.
constexpr CommandShape kShapes[] = {
    {"tab", 1, -1},     {"check", 2, -1}, {"uncheck", 2, -1}, {"selectall", 0, -1}, {"unselectall", 0, -1},
    {"pagesize", 1, 1}, {"mode", 1, -1},  {"accept", 0, 0},   {"cancel", 0, 0},     {"footprints", 1, 1}};

// Shows a tab given by index or by caption or key.
bool selectTab(kov::dialogs::frmOptions& dialog, const std::string& tab) {
  // An all-digit tab is an index, so "2" selects tab index 2, while "Element" or "PART" goes by
  // caption or key.
  if (allDigits(tab)) return dialog.SelectTab(std::stoi(tab));
  return dialog.SelectTab(tab);
}

// The shown tab's kind, -1 on the general tab.
int shownKind(const kov::dialogs::frmOptions& dialog) {
  const int tab = dialog.tabOptions.selectedIndex();
  // Tabs before kGeneralTab are the kind tabs, and their index is the kind: tab 1 gives kind 1,
  // while the general tab or no selection (-1) gives -1.
  return tab >= 0 && tab < kov::dialogs::frmOptions::kGeneralTab ? tab : -1;
}

bool runCommand(kov::dialogs::frmOptions& dialog, const std::vector<std::string>& command) {
  const std::string& name = command[0];
  if (name == "tab") return selectTab(dialog, joined(command, 1));
  if (name == "check" || name == "uncheck") {
    // The named tab is shown first because the entry is looked up in the shown tab's kind; "check
    // 0 3" sets the entry at index 2 of kind 0.
    if (!selectTab(dialog, command[1])) return false;
    const int kind = shownKind(dialog);
    if (kind < 0) return false;
    const std::string entry = joined(command, 2);
    const bool checked = name == "check";
    // A number is the entry's position from 1.
    if (allDigits(entry)) return dialog.SetEntryChecked(kind, std::stoi(entry) - 1, checked);
    return dialog.SetEntryChecked(kind, entry, checked);
  }
  if (name == "selectall" || name == "unselectall") {
    // With no tab argument the shown tab is used; either way the general tab fails.
    if (command.size() > 1 && !selectTab(dialog, joined(command, 1))) return false;
    if (shownKind(dialog) < 0) return false;
    return name == "selectall" ? dialog.SelectAll() : dialog.UnSelectAll();
  }
  if (name == "pagesize") return dialog.SetPageSizeText(command[1]);
  if (name == "mode") {
    const std::string mode = lower(joined(command, 1));
    // Words or numbers pick the mode directly; any other text goes, lowercased, to
    // SetDisplayModeText.
    if (mode == "pages" || mode == "0") return dialog.SetDisplayMode(0);
    if (mode == "all" || mode == "1") return dialog.SetDisplayMode(1);
    return dialog.SetDisplayModeText(mode);
  }
  if (name == "footprints") {
    const std::string value = lower(command[1]);
    if (value == "on" || value == "1" || value == "yes") return dialog.SetFootprintBranches(true);
    if (value == "off" || value == "0" || value == "no") return dialog.SetFootprintBranches(false);
    // Any other value fails without touching the dialog.
    return false;
  }
  if (name == "accept") return dialog.Accept();
  if (name == "cancel") return dialog.Cancel();
  return false;
}

}  // namespace

bool OptionsScript::parse(const std::string& text, std::string* error) {
  return parseCommands(text, kShapes, commands_, error);
}

int OptionsScript::run(kov::dialogs::frmOptions& dialog, const Printer& print) const {
  int failures = 0;
  for (const std::vector<std::string>& command : commands_) {
    // Accept and Cancel close the dialog: what follows finds it gone.
    const bool ok = dialog.loaded() && dialog.visible() && runCommand(dialog, command);
    if (!ok) ++failures;
    print("Options " + joined(command, 0) + (ok ? "" : " failed"));
  }
  return failures;
}

}  // namespace kovhost
