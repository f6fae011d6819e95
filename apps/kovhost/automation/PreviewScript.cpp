/*
 * Script commands for the explorer's preview form: switching it on or off through the toolbar,
 * dumping its state, sending zoom keys to a pane, picking a combo entry and saving a screenshot.
 * Each method reports through print_ and returns whether the command worked; the form is fetched
 * from explorer_.previewForm() on each call.
 */
#include "PreviewScript.h"

#include <QPixmap>
#include <QWidget>
#include <cmath>

#include "ScriptDesktop.h"
#include "ScriptText.h"
#include "controls/Bands.h"
#include "explorer/frmLibexplr.h"
#include "preview/frmPreview.h"
#include "ui/FormView.h"
#include "ui/QtDesktop.h"

namespace kovhost {

namespace {

using kov::explorer::ViewToggle;
using kov::preview::frmPreview;

// The character codes of '+' and '-', sent to a pane as key codes.
constexpr int kKeyPlus = 43;
constexpr int kKeyMinus = 45;

// Rounds to the nearest whole twip for printing; 1234.5 prints "1235", as lround rounds halves
// away from zero.
std::string twips(double value) { return std::to_string(std::lround(value)); }

std::string flag(bool on) { return on ? "1" : "0"; }

// "0" or "1".
bool paneNumber(const std::string& text, int& pane) {
  // Only an exact "0" or "1" passes; "01" or " 1" is rejected.
  if (text != "0" && text != "1") return false;
  pane = text == "1" ? 1 : 0;
  return true;
}

}  // namespace

bool PreviewScript::switchPreview(const std::string& arguments) {
  const std::string wanted = lower(arguments);
  if (wanted != "on" && wanted != "off") return false;
  const bool on = wanted == "on";
  // The tool is clicked only when the state differs, so "on" while already on just prints the
  // state.
  if (explorer_.toggleCommand(ViewToggle::PreviewOn) != on) {
    // The toolbar's toggle, as the user clicks it.
    kov::controls::Bands& bands = explorer_.atvExplorer;
    kov::controls::Tool* tool = bands.tool("ATB_Prevw");
    if (tool == nullptr) return false;
    // A false return means the click was refused because the tool is disabled.
    if (!bands.userClickTool(*tool)) {
      print_("Preview tool not enabled");
      return false;
    }
  }
  const frmPreview& form = explorer_.previewForm();
  print_("Preview " + std::string(explorer_.toggleCommand(ViewToggle::PreviewOn) ? "on" : "off") + " | loaded " +
         flag(form.loaded()) + " | visible " + flag(form.loaded() && form.visible()));
  // Compared again after the click, so a click that left the state unchanged fails.
  return explorer_.toggleCommand(ViewToggle::PreviewOn) == on;
}

bool PreviewScript::dump() {
  const frmPreview& form = explorer_.previewForm();
  print_("Preview " + oneLine(form.caption()) + " | loaded " + flag(form.loaded()) + " | visible " +
         flag(form.visible()) + " | topmost " + flag(form.topmost()) + " | kind " +
         std::to_string(static_cast<int>(form.kind())));
  const auto& numbers = form.objectNumbers();
  for (int i = 0; i < form.cboSyms.count(); ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    // A combo entry with no matching object number prints "-" instead of reading past the list.
    const std::string object = at < numbers.size() ? std::to_string(numbers[at]) : "-";
    // The selected entry is marked with "*".
    print_("  " + oneLine(form.cboSyms.entry(i)) + " | object " + object + (form.cboSyms.listIndex() == i ? " *" : ""));
  }
  print_("Objects current " + std::to_string(form.currentObject()) + " | second " +
         std::to_string(form.secondObject()) + " | flags " + std::to_string(form.drawingFlags()));
  // Both panes, 0 and 1, the same numbers paneNumber accepts.
  for (int pane = 0; pane < 2; ++pane) {
    const kov::kernel::LogicalPoint pointer = form.lastPointer(pane);
    const kov::controls::PictureBox& picture = form.ViewPicture[static_cast<std::size_t>(pane)];
    print_("Pane " + std::to_string(pane) + " | zoom " + std::to_string(form.zoom(pane)) + " | limit " +
           std::to_string(form.zoomLimit(pane)) + " | pointer " + std::to_string(pointer.x) + "," +
           std::to_string(pointer.y) + " | at " + twips(picture.left()) + "," + twips(picture.top()) + " " +
           twips(picture.width()) + "x" + twips(picture.height()));
  }
  print_("Placement " + twips(form.left()) + "," + twips(form.top()) + " " + twips(form.width()) + "x" +
         twips(form.height()) + " | splitter " + twips(form.imgSplitterHoriz.top()));
  return true;
}

bool PreviewScript::key(const std::string& arguments) {
  const std::vector<std::string> parts = words(arguments);
  int pane = 0;
  // Exactly two words, the pane then the key, as in "1 ctrl+home".
  if (parts.size() != 2 || !paneNumber(parts[0], pane)) return false;
  const std::string name = lower(parts[1]);
  kov::controls::KeyEvent event;
  if (name == "+") {
    event.keyCode = kKeyPlus;
  } else if (name == "-") {
    event.keyCode = kKeyMinus;
  } else if (name == "ctrl+home") {
    event.keyCode = kov::controls::kKeyHome;
    // The Ctrl modifier travels in the shift field of the event.
    event.shift = kov::controls::kCtrlMask;
  } else {
    return false;
  }
  frmPreview& form = explorer_.previewForm();
  // The key is checked before the form, so a bad key fails without a line while a missing preview
  // prints one.
  if (!form.loaded()) {
    print_("PrevKey " + arguments + " | no preview");
    return false;
  }
  form.ViewPicture_KeyDown(pane, event);
  print_("PrevKey " + parts[0] + " " + name + " | zoom " + std::to_string(form.zoom(pane)));
  return true;
}

bool PreviewScript::combo(const std::string& arguments) {
  if (!allDigits(arguments)) return false;
  frmPreview& form = explorer_.previewForm();
  // Entries count from 1: "1" picks entry 0, and "0" gives -1 and fails.
  const int entry = std::stoi(arguments) - 1;
  if (!form.loaded() || entry < 0 || entry >= form.cboSyms.count()) {
    print_("PrevCombo " + arguments + " | no such entry");
    return false;
  }
  // The user picks the entry in the combo box.
  form.cboSyms.userSelect(entry);
  print_("PrevCombo " + arguments + " | " + oneLine(form.cboSyms.text()) + " | current " +
         std::to_string(form.currentObject()));
  return true;
}

bool PreviewScript::shot(const std::string& path) {
  if (path.empty()) return false;
  frmPreview& form = explorer_.previewForm();
  // A view is looked up only for a loaded form.
  kov::ui::FormView* view = form.loaded() ? desktop_.viewFor(form) : nullptr;
  if (view == nullptr) {
    print_("PrevShot " + path + " | no window");
    return false;
  }
  // Renders the form's window to a pixmap, written as PNG whatever the path's extension.
  const QPixmap picture = view->window().grab();
  if (!picture.save(QString::fromStdString(path), "PNG")) {
    print_("PrevShot " + path + " | not written");
    return false;
  }
  print_("PrevShot " + path + " | " + std::to_string(picture.width()) + "x" + std::to_string(picture.height()));
  return true;
}

}  // namespace kovhost
