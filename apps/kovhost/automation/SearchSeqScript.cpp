/*
 * Parses a dialog script into commands and replays them on the search sequence dialog, printing
 * one line per command. parse checks each command against kShapes through parseCommands and keeps
 * the list; run walks that list and checks before each command whether the dialog is still loaded
 * and visible. runCommand resolves the tab and entry words and calls the dialog's own methods, as
 * a click would. dump prints each kind's list with its checks, current entry and button states. A
 * failed command is counted and the rest still run.
 */
#include "SearchSeqScript.h"

#include "ScriptText.h"
#include "dialogs/frmSearchSeq.h"

namespace kovhost {

namespace {

using kov::dialogs::frmSearchSeq;

constexpr const char* kKindKeys[frmSearchSeq::kKinds] = {"PART", "SYM", "PKG", "PAD"};

// The counts are the words after the name: "select PART my lib" passes with the entry "my lib",
// up, down, selectall and unselectall take an optional tab, and dump, accept and cancel take none.
constexpr CommandShape kShapes[] = {{"tab", 1, -1}, {"select", 2, -1}, {"check", 2, -1},    {"uncheck", 2, -1},
                                    {"up", 0, 1},   {"down", 0, 1},    {"selectall", 0, 1}, {"unselectall", 0, 1},
                                    {"dump", 0, 0}, {"accept", 0, 0},  {"cancel", 0, 0}};

// Only digits (at most five) mean a tab index, so "2" selects by index while "Element" or "pkg"
// select by caption or key.
bool selectTab(frmSearchSeq& dialog, const std::string& tab) {
  if (allDigits(tab)) return dialog.SelectTab(std::stoi(tab));
  return dialog.SelectTab(tab);
}

// The kind is the index of the shown tab, so dump compares this index with its own kind loop.
int shownKind(const frmSearchSeq& dialog) { return dialog.tabSearchSeq.selectedIndex(); }

// An entry by position from 1 or by text.
int entryIndex(const frmSearchSeq& dialog, int kind, const std::string& entry) {
  // Positions count from 1: "3" gives index 2; any other text is looked up with FindEntry in that
  // kind's list.
  if (allDigits(entry)) return std::stoi(entry) - 1;
  return dialog.FindEntry(kind, entry);
}

bool runCommand(frmSearchSeq& dialog, const std::vector<std::string>& command) {
  const std::string& name = command[0];
  // The tab is every word after "tab" joined, so a caption of several words can be given.
  if (name == "tab") return selectTab(dialog, joined(command, 1));
  if (name == "select" || name == "check" || name == "uncheck") {
    // The tab is switched first because the entry is resolved against the list of the kind that is
    // shown.
    if (!selectTab(dialog, command[1])) return false;
    const int kind = shownKind(dialog);
    const int entry = entryIndex(dialog, kind, joined(command, 2));
    if (name == "select") return dialog.SelectEntry(kind, entry);
    return dialog.SetEntryChecked(kind, entry, name == "check");
  }
  if (name == "up" || name == "down" || name == "selectall" || name == "unselectall") {
    if (command.size() > 1 && !selectTab(dialog, command[1])) return false;
    const int kind = shownKind(dialog);
    if (name == "up") return dialog.MoveUp(kind);
    if (name == "down") return dialog.MoveDown(kind);
    return name == "selectall" ? dialog.SelectAll() : dialog.UnSelectAll();
  }
  if (name == "accept") return dialog.Accept();
  if (name == "cancel") return dialog.Cancel();
  return false;
}

}  // namespace

// parseCommands clears commands_ first; when it fails, commands_ keeps the commands before the bad
// one.
bool SearchSeqScript::parse(const std::string& text, std::string* error) {
  return parseCommands(text, kShapes, commands_, error);
}

int SearchSeqScript::run(frmSearchSeq& dialog, const Printer& print) const {
  int failures = 0;
  for (const std::vector<std::string>& command : commands_) {
    // Accept and Cancel close the dialog: what follows finds it gone.
    const bool shown = dialog.loaded() && dialog.visible();
    // A dump on a closed dialog is not taken here and prints "SearchSeq dump failed".
    if (command[0] == "dump" && shown) {
      print("SearchSeq dump");
      dump(dialog, print);
      continue;
    }
    // Once Accept or Cancel closed the dialog, runCommand is skipped and each later command prints
    // as failed.
    const bool ok = shown && runCommand(dialog, command);
    if (!ok) ++failures;
    print("SearchSeq " + joined(command, 0) + (ok ? "" : " failed"));
  }
  return failures;
}

void SearchSeqScript::dump(const frmSearchSeq& dialog, const Printer& print) {
  for (int kind = 0; kind < frmSearchSeq::kKinds; ++kind) {
    const std::size_t k = static_cast<std::size_t>(kind);
    const kov::controls::CheckList& list = dialog.lstSearchSeq[k];
    // One header per kind, e.g. "  PART (shown) | up 1 | down 0"; each entry then prints as "
    // [x] name", with " <" on the list's current entry.
    print(std::string("  ") + kKindKeys[k] + (dialog.tabSearchSeq.selectedIndex() == kind ? " (shown)" : "") +
          " | up " + (dialog.cmdUp[k].enabled() ? "1" : "0") + " | down " + (dialog.cmdDown[k].enabled() ? "1" : "0"));
    for (int i = 0; i < list.count(); ++i) {
      print(std::string("    ") + (list.checked(i) ? "[x] " : "[ ] ") + list.text(i) +
            (list.listIndex() == i ? " <" : ""));
    }
  }
  print(std::string("  cancel ") + (dialog.cmdCancel.enabled() ? "1" : "0"));
}

}  // namespace kovhost
