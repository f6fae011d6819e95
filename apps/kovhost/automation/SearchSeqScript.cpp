#include "SearchSeqScript.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "ScriptText.h"
#include "dialogs/frmSearchSeq.h"

namespace kovhost {

namespace {

using kov::dialogs::frmSearchSeq;

constexpr const char* kKindKeys[frmSearchSeq::kKinds] = {"PART", "SYM", "PKG", "PAD"};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

std::string joined(const std::vector<std::string>& parts, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < parts.size(); ++i) text += (i > from ? " " : "") + parts[i];
  return text;
}

bool allDigits(const std::string& text) {
  return !text.empty() && text.size() < 6 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Number of words a command takes after its name: minimum and maximum (-1 any).
struct CommandShape {
  const char* name;
  std::size_t least;
  int most;
};
constexpr CommandShape kShapes[] = {{"tab", 1, -1}, {"select", 2, -1}, {"check", 2, -1},    {"uncheck", 2, -1},
                                    {"up", 0, 1},   {"down", 0, 1},    {"selectall", 0, 1}, {"unselectall", 0, 1},
                                    {"dump", 0, 0}, {"accept", 0, 0},  {"cancel", 0, 0}};

bool selectTab(frmSearchSeq& dialog, const std::string& tab) {
  if (allDigits(tab)) return dialog.SelectTab(std::stoi(tab));
  return dialog.SelectTab(tab);
}

int shownKind(const frmSearchSeq& dialog) { return dialog.tabSearchSeq.selectedIndex(); }

// An entry by position from 1 or by text.
int entryIndex(const frmSearchSeq& dialog, int kind, const std::string& entry) {
  if (allDigits(entry)) return std::stoi(entry) - 1;
  return dialog.FindEntry(kind, entry);
}

bool runCommand(frmSearchSeq& dialog, const std::vector<std::string>& command) {
  const std::string& name = command[0];
  if (name == "tab") return selectTab(dialog, joined(command, 1));
  if (name == "select" || name == "check" || name == "uncheck") {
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

bool SearchSeqScript::parse(const std::string& text, std::string* error) {
  commands_.clear();
  std::istringstream in(text);
  for (std::string piece; std::getline(in, piece, ';');) {
    std::vector<std::string> command = words(piece);
    if (command.empty()) continue;
    command[0] = lower(command[0]);
    const CommandShape* shape = nullptr;
    for (const CommandShape& s : kShapes) {
      if (command[0] == s.name) shape = &s;
    }
    const std::size_t args = command.size() - 1;
    if (shape == nullptr || args < shape->least || (shape->most >= 0 && args > static_cast<std::size_t>(shape->most))) {
      if (error != nullptr) *error = joined(command, 0);
      return false;
    }
    commands_.push_back(std::move(command));
  }
  if (commands_.empty() && error != nullptr) *error = "no command";
  return !commands_.empty();
}

int SearchSeqScript::run(frmSearchSeq& dialog, const Printer& print) const {
  int failures = 0;
  for (const std::vector<std::string>& command : commands_) {
    // Accept and Cancel close the dialog: what follows finds it gone.
    const bool shown = dialog.loaded() && dialog.visible();
    if (command[0] == "dump" && shown) {
      print("SearchSeq dump");
      dump(dialog, print);
      continue;
    }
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
