/*
 * Runs an automation script line by line against the explorer window. Each line is split into an
 * action name and its arguments and looked up in a table that the constructor fills; each entry
 * holds a usage text and a function that returns false for arguments it cannot read. The actions
 * drive the explorer form through its user-level methods, and send keys through the Qt widgets
 * where a control must see them as typed. Dialogs are answered through the ScriptDesktop queues
 * filled by earlier lines. After every recognised line the runner lets Qt process events and
 * deferred deletions, then flushes the host's output, and it counts the lines that failed.
 */
#include "ScriptRunner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <sstream>

#include "Frontends.h"
#include "Host.h"
#include "OptionsScript.h"
#include "PreviewScript.h"
#include "ScriptDesktop.h"
#include "ScriptText.h"
#include "SearchSeqScript.h"
#include "catalogue/ExplorerCommands.h"
#include "controls/TextNoCase.h"
#include "explorer/ExplorerComponent.h"
#include "host/SymbolViewer.h"
#include "ui/FormView.h"
#include "ui/KeyMapping.h"
#include "ui/ListBinder.h"
#include "ui/QtDesktop.h"

namespace kovhost {

namespace {

// Spaces, tabs and carriage returns are cut from both ends, so scripts with Windows line endings
// read the same; text made only of these gives "".
std::string trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// The whole text must be a number: "12x" stops early and fails, and a value too large for int
// throws and fails too.
bool parseInt(const std::string& text, int& value) {
  if (text.empty()) return false;
  std::size_t used = 0;
  try {
    value = std::stoi(text, &used);
  } catch (...) {
    return false;
  }
  return used == text.size();
}

// Key codes by number or by a few names.
bool parseKey(std::string text, int& code) {
  // A plain number is taken as the key code itself and must be positive; names are compared after
  // upper-casing, so "esc" works.
  if (parseInt(text, code)) return code > 0;
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const std::pair<const char*, int> kNames[] = {
      {"BACKSPACE", 8}, {"TAB", 9},  {"ENTER", 13},  {"ESC", 27},  {"SPACE", 32}, {"PGUP", 33},
      {"PGDN", 34},     {"END", 35}, {"HOME", 36},   {"LEFT", 37}, {"UP", 38},    {"RIGHT", 39},
      {"DOWN", 40},     {"INS", 45}, {"INSERT", 45}, {"DEL", 46},  {"DELETE", 46}};
  for (const auto& [name, value] : kNames) {
    if (text == name) {
      code = value;
      return true;
    }
  }
  // A single letter gives its upper-case code, so "a" and "A" both give 65.
  if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0]))) {
    code = text[0];
    return true;
  }
  // Function keys map onto a run of codes: "F1" gives 112 and "F24" gives 135; F0 and F25 fail.
  if (text.size() >= 2 && text[0] == 'F' && parseInt(text.substr(1), code) && code >= 1 && code <= 24) {
    code += 111;
    return true;
  }
  return false;
}

// Shift state by number or by names joined with "+": shift, ctrl, alt.
bool parseShift(const std::string& text, int& shift) {
  // A number must lie in 0..7, one bit for each of the three masks; names such as "ctrl+shift" are
  // or-ed together and any unknown or empty part fails, so "+ctrl" is refused.
  if (parseInt(text, shift)) return shift >= 0 && shift <= 7;
  shift = 0;
  std::istringstream in(lower(text));
  for (std::string name; std::getline(in, name, '+');) {
    if (name == "shift")
      shift |= kov::controls::kShiftMask;
    else if (name == "ctrl")
      shift |= kov::controls::kCtrlMask;
    else if (name == "alt")
      shift |= kov::controls::kAltMask;
    else
      return false;
  }
  // A spelled-out shift state must name at least one key.
  return shift != 0;
}

// Ends the model's label edit with the text, as Enter does; true when its
// AfterLabelEdit kept the text (the handler may rebuild the tree or the list,
// so the model's own answer cannot tell).
template <class Model, class Entry>
bool finishLabelEdit(Model& model, const std::string& text) {
  bool cancelled = false;
  // The form's own handler is kept, wrapped so that its cancel flag can be read, and put back
  // after the edit.
  auto handler = model.onAfterLabelEdit;
  model.onAfterLabelEdit = [&](Entry& entry, std::string& newText, bool& cancel) {
    if (handler) handler(entry, newText, cancel);
    cancelled = cancel;
  };
  model.userFinishLabelEdit(text);
  // Restoring the handler here matters because the wrapper refers to locals of this call.
  model.onAfterLabelEdit = handler;
  return !cancelled;
}

void appendNode(const kov::controls::TreeNode& node, int depth, std::vector<std::string>& lines) {
  // Indentation grows by two spaces per level, starting at two for a root: a child of a root gets
  // four. Children follow their parent depth-first, and the selected node is marked with " *".
  std::string line(static_cast<std::size_t>(2 + 2 * depth), ' ');
  line += node.key() + " | " + node.text();
  if (node.selected()) line += " *";
  lines.push_back(line);
  for (const kov::controls::TreeNode* child : node.children()) appendNode(*child, depth + 1, lines);
}

}  // namespace

ScriptRunner::ScriptRunner(Host& host, ScriptFrontend& frontend) : host_(host), frontend_(frontend) { addActions(); }

// The form is looked up through the host on every call rather than held.
kov::explorer::frmLibexplr& ScriptRunner::explorerForm() { return host_.explorer().component().explorer(); }

// Each entry pairs the usage text, printed when the action returns false, with the function that
// runs it.
void ScriptRunner::addActions() {
  actions_["send"] = {"send <command>: the command reaches the explorer through NotifyMe",
                      [this](const std::string& a) {
                        // An empty command is refused rather than sent.
                        if (a.empty()) return false;
                        host_.send(a);
                        return true;
                      }};
  actions_["answer"] = {
      "answer <button>: answer of the next message box or question (yes, no, yestoall, cancel, "
      "ok or a number)",
      [this](const std::string& a) { return frontend_.scriptDesktop().queueAnswer(a); }};
  actions_["folder"] = {"folder <path>: answer of the next folder dialog", [this](const std::string& a) {
                          frontend_.scriptDesktop().queueFolder(a);
                          return true;
                        }};
  actions_["key"] = {
      "key [list|tree] <code> [<shift>]: key down and up on the explorer window; with list or tree "
      "typed into that control as the user types it (the form sees it first, then the control and "
      "its view); <shift> a number (1 Shift, 2 Ctrl, 4 Alt) or shift, ctrl, alt joined by +",
      [this](const std::string& a) { return key(a); }};
  actions_["close"] = {"close: the user closes the explorer window", [this](const std::string& a) {
                         if (!a.empty()) return false;
                         kov::explorer::frmLibexplr& form = explorerForm();
                         // With a Qt window the close goes through the window as a user's click on
                         // its close box; without one, the form's own close request decides
                         // whether it is hidden.
                         if (kov::ui::FormView* view = frontend_.qtDesktop().viewFor(form))
                           view->requestClose();
                         else if (form.userRequestClose())
                           form.setVisible(false);
                         return true;
                       }};
  actions_["load"] = {"load <mode>: Load(mode); prints Load true or Load false", [this](const std::string& a) {
                        int mode = 0;
                        if (!parseInt(a, mode)) return false;
                        host_.load(static_cast<int16_t>(mode));
                        return true;
                      }};
  actions_["dump"] = {"dump: the explorer window, its status text, tree and list",
                      [this](const std::string& a) { return a.empty() && dump(); }};
  actions_["screenshot"] = {"screenshot <png>: a picture of the explorer window",
                            [this](const std::string& a) { return !a.empty() && screenshot(a); }};
  actions_["module"] = {"module <name> on|off: a simulated module starts or stops", [this](const std::string& a) {
                          const auto args = words(a);
                          // Exactly two words are accepted, the second "on" or "off"; the module
                          // list decides whether the name exists.
                          if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) return false;
                          return host_.modules().setRunning(args[0], args[1] == "on");
                        }};
  actions_["modules"] = {"modules: each simulated module and the commands it received", [this](const std::string& a) {
                           if (!a.empty()) return false;
                           for (const SimulatedModule& module : host_.modules().modules()) {
                             std::string line = "Module " + module.name + (module.running ? " running" : " stopped");
                             for (const std::string& command : module.received) line += " | " + command;
                             host_.print(line);
                           }
                           return true;
                         }};
  actions_["drops"] = {
      "drops: the drop records the host keeps", [this](const std::string& a) {
        if (!a.empty()) return false;
        // The count line comes first, so an empty store prints only "DropRecords 0".
        host_.print("DropRecords " + std::to_string(host_.dropRecords().size()));
        for (const EXP_SEARCHRESULT& record : host_.dropRecords())
          host_.print("  " + std::to_string(record.Status) + " | " + record.Name + " | " + record.Library);
        return true;
      }};
  actions_["node"] = {"node <key>: the user clicks a tree node", [this](const std::string& a) {
                        kov::controls::TreeModel& tree = explorerForm().treLibTree;
                        kov::controls::TreeNode* node = tree.find(a);
                        if (node == nullptr) return false;
                        tree.userClickNode(*node);
                        return true;
                      }};
  actions_["item"] = {"item <key>: the user clicks a list item", [this](const std::string& a) {
                        kov::controls::ListModel& list = explorerForm().lvwLibList;
                        kov::controls::ListItem* item = list.find(a);
                        if (item == nullptr) return false;
                        list.userClickItem(*item);
                        return true;
                      }};
  addCatalogueActions();
  addCommandActions();
  addTransferActions();
  addMaintenanceActions();
  addPreviewActions();
}

// The preview window, as the user works with it.
void ScriptRunner::addPreviewActions() {
  // A new PreviewScript is built for each call, so it always works on the form and desktop as they
  // are when the line runs.
  auto preview = [this] {
    return PreviewScript(explorerForm(), frontend_.qtDesktop(), [this](const std::string& line) { host_.print(line); });
  };
  actions_["preview"] = {"preview on|off: the toolbar's preview toggle switched on or off",
                         [preview](const std::string& a) { return preview().switchPreview(a); }};
  actions_["prevdump"] = {"prevdump: the preview's caption, entries, objects, zoom per pane and placement",
                          [preview](const std::string& a) { return a.empty() && preview().dump(); }};
  actions_["prevkey"] = {"prevkey <pane> <key>: a key in preview pane 0 or 1: +, - or ctrl+home",
                         [preview](const std::string& a) { return preview().key(a); }};
  actions_["prevcombo"] = {"prevcombo <n>: the user chooses entry n (from 1) of the preview's combo box",
                           [preview](const std::string& a) { return preview().combo(a); }};
  actions_["prevshot"] = {"prevshot <png>: a picture of the preview window",
                          [preview](const std::string& a) { return preview().shot(a); }};
}

// The tree, the list and the paging bar as the user reaches them.
void ScriptRunner::addCatalogueActions() {
  actions_["click"] = {"click <node key>: the user clicks the tree node with that key", [this](const std::string& a) {
                         kov::controls::TreeModel& tree = explorerForm().treLibTree;
                         kov::controls::TreeNode* node = tree.find(a);
                         if (node == nullptr) return false;
                         tree.userClickNode(*node);
                         return true;
                       }};
  actions_["dblclick"] = {"dblclick <item key>: the user double-clicks the list item with that key",
                          [this](const std::string& a) {
                            kov::controls::ListModel& list = explorerForm().lvwLibList;
                            kov::controls::ListItem* item = list.find(a);
                            if (item == nullptr) return false;
                            // The first click of the two selects the item.
                            list.userClickItem(*item);
                            list.userDoubleClick();
                            return true;
                          }};
  // Keys are split at commas and trimmed, and every one must name an item before the selection
  // changes; an empty argument gives no keys and fails.
  actions_["select"] = {"select <item key>[,<item key>...]: the user selects these list items, clicking the last",
                        [this](const std::string& a) {
                          kov::controls::ListModel& list = explorerForm().lvwLibList;
                          std::vector<kov::controls::ListItem*> items;
                          std::istringstream in(a);
                          for (std::string key; std::getline(in, key, ',');) {
                            kov::controls::ListItem* item = list.find(trim(key));
                            if (item == nullptr) return false;
                            items.push_back(item);
                          }
                          if (items.empty()) return false;
                          // The whole set is selected first and then the last item is clicked, so
                          // it becomes the item the list's click handlers see.
                          list.setSelection(items, items.back());
                          list.userClickItem(*items.back());
                          return true;
                        }};
  actions_["page"] = {"page <0-4>: the user clicks paging button cmdBrwse(index)", [this](const std::string& a) {
                        int index = 0;
                        kov::explorer::frmLibexplr& form = explorerForm();
                        // The index is checked against the number of paging buttons the form
                        // holds.
                        if (!parseInt(a, index) || index < 0 || index >= static_cast<int>(form.cmdBrwse.size()))
                          return false;
                        // The bar disabled disables its buttons for the user too.
                        if (!form.picBrwse.enabled() || !form.cmdBrwse[static_cast<std::size_t>(index)].userClick())
                          host_.print("Button cmdBrwse(" + a + ") not enabled");
                        // A disabled button is reported on the output but does not fail the line.
                        return true;
                      }};
  actions_["goto"] = {"goto <page>: the user types into the page number box and presses Enter",
                      [this](const std::string& a) {
                        kov::explorer::frmLibexplr& form = explorerForm();
                        if (a.empty()) return false;
                        // A box the user could not reach is reported and the line still succeeds.
                        if (!form.picBrwse.enabled() || !form.txtBrwse.enabled() || !form.txtBrwse.visible()) {
                          host_.print("PageBox not enabled");
                          return true;
                        }
                        // The box is focused and filled first, then Enter passes through the
                        // form's key preview, as typing there would.
                        form.userFocus(form.txtBrwse);
                        form.txtBrwse.userEdit(a);
                        keyThroughForm(form.txtBrwse, kov::controls::kKeyReturn, 0);
                        return true;
                      }};
  actions_["style"] = {"style <0-3>: the list view style (0/1 small icons, 2 list, 3 report)",
                       [this](const std::string& a) {
                         int style = 0;
                         // Only styles 0 to 3 are accepted; the form's SetListStyle applies the
                         // choice.
                         if (!parseInt(a, style) || style < 0 || style > 3) return false;
                         explorerForm().SetListStyle(style);
                         return true;
                       }};
  actions_["column"] = {"column <n>: the user clicks the header of list column n (from 1), shown in the report style",
                        [this](const std::string& a) {
                          kov::controls::ListModel& list = explorerForm().lvwLibList;
                          int column = 0;
                          // Columns count from 1 up to the list's column count.
                          if (!parseInt(a, column) || column < 1 || column > list.columnCount()) return false;
                          if (list.viewStyle() != kov::controls::ListViewStyle::Report) {
                            host_.print("Column headers not shown");
                            return true;
                          }
                          list.userColumnClick(column);
                          return true;
                        }};
  // The user clicks the node's expand mark.
  auto branch = [this](const std::string& key, bool expand) {
    kov::controls::TreeModel& tree = explorerForm().treLibTree;
    kov::controls::TreeNode* node = tree.find(key);
    // A node without children has no expand mark, so it fails like an unknown key.
    if (node == nullptr || node->children().empty()) return false;
    if (expand)
      tree.userExpand(*node);
    else
      tree.userCollapse(*node);
    return true;
  };
  actions_["expand"] = {"expand <node key>: the user expands the tree node with that key (one with children)",
                        [branch](const std::string& a) { return branch(a, true); }};
  actions_["collapse"] = {"collapse <node key>: the user collapses the tree node with that key (one with children)",
                          [branch](const std::string& a) { return branch(a, false); }};
  actions_["options"] = {
      "options <command>[; <command>...]: the options dialog, driven by tab, check, uncheck, "
      "selectall, unselectall, pagesize, mode, accept, cancel",
      [this](const std::string& a) { return options(a); }};
  actions_["searchseq"] = {
      "searchseq <command>[; <command>...]: the search sequence dialog as the View menu opens it, driven by tab, "
      "select, check, uncheck, up, down, selectall, unselectall, dump, accept and cancel",
      [this](const std::string& a) { return searchSeq(a); }};
}

// Cut, copy, paste and drag and drop between libraries, as the user does them.
void ScriptRunner::addTransferActions() {
  for (const char* verb : {"cut", "copy", "paste"}) {
    // The tool name is "mnu" and the verb with its first letter upper-cased: "cut" gives "mnuCut".
    const std::string toolName = std::string("mnu") + static_cast<char>(verb[0] - 'a' + 'A') + (verb + 1);
    actions_[verb] = {std::string(verb) + ": the " + verb + " tool, on the focused tree or list",
                      [this, toolName](const std::string& a) {
                        if (!a.empty()) return false;
                        kov::controls::Bands& bands = explorerForm().atvExplorer;
                        kov::controls::Tool* tool = bands.tool(toolName);
                        if (tool == nullptr) return false;
                        if (!bands.userClickTool(*tool)) host_.print("Tool " + toolName + " not enabled");
                        return true;
                      }};
  }
  actions_["clipboard"] = {"clipboard: prints the clipboard's text", [this](const std::string& a) {
                             if (!a.empty()) return false;
                             host_.print("Clipboard " + oneLine(frontend_.scriptDesktop().clipboardText()));
                             return true;
                           }};
  actions_["setclipboard"] = {"setclipboard <text>: another program puts text on the clipboard",
                              [this](const std::string& a) {
                                // Any text is accepted, the empty one included.
                                frontend_.scriptDesktop().setClipboardText(a);
                                return true;
                              }};
  actions_["drag"] = {
      "drag <item key>[,<item key>...] <node key> [copy|move]: selects the items, drags them onto the tree node "
      "and drops them there (move holds Shift)",
      [this](const std::string& a) { return drag(a); }};
}

bool ScriptRunner::drag(const std::string& arguments) {
  std::istringstream in(arguments);
  std::string items, nodeKey, mode;
  in >> items >> nodeKey >> mode;
  if (items.empty() || nodeKey.empty() || (!mode.empty() && mode != "copy" && mode != "move")) return false;
  kov::explorer::frmLibexplr& form = explorerForm();
  kov::controls::ListModel& list = form.lvwLibList;
  kov::controls::TreeModel& tree = form.treLibTree;
  kov::controls::TreeNode* node = tree.find(nodeKey);
  if (node == nullptr) return false;
  std::vector<kov::controls::ListItem*> selection;
  // The keys are split at commas: "a,b" gives "a" (from 0 to comma 1), then "b" (from 2 to the end
  // at 3), and the loop stops when from passes the length.
  for (std::size_t from = 0; from <= items.size();) {
    const std::size_t comma = std::min(items.find(',', from), items.size());
    kov::controls::ListItem* item = list.find(items.substr(from, comma - from));
    if (item == nullptr) return false;
    selection.push_back(item);
    from = comma + 1;
  }
  // The selection is set as the user sets it, the last key becoming the current item.
  list.userSetSelection(selection, selection.back());
  // The drag starts as the list starts it; the view's own drag loop is left out.
  kov::controls::DragData data;
  // Both effects are offered; the list's start-drag handler may change them and must fill the data
  // for the drag to go on.
  int allowed = kov::controls::kDropEffectCopy | kov::controls::kDropEffectMove;
  if (list.onOLEStartDrag) list.onOLEStartDrag(data, allowed);
  // No data means the list refused to start; that is reported, not a failed line.
  if (data.empty()) {
    host_.print("Drag refused");
    return true;
  }
  // Over the node and dropped on it: the tree finds the node under the point.
  const auto hitTester = tree.hitTester();
  // The tree's hit test is pointed at the target node for the drag, whatever the coordinates.
  tree.setHitTester([node](double, double) { return node; });
  kov::controls::DragEvent event;
  event.data = &data;
  event.button = kov::controls::kLeftButton;
  // Holding Shift is how the move mode is asked for; the copy mode and no mode send no shift.
  event.shift = mode == "move" ? kov::controls::kShiftMask : 0;
  event.state = 2;
  const int over = tree.userOLEDragOver(event);
  host_.print("DragOver " + nodeKey + " | effect " + std::to_string(over));
  int done = kov::controls::kDropEffectNone;
  // The drop only happens when the tree accepted the drag over the node; otherwise the effect
  // stays none.
  if (over != kov::controls::kDropEffectNone) done = tree.userOLEDragDrop(event);
  // The tree's own hit test is restored before the completion calls, so they see the tree as it
  // normally is.
  tree.setHitTester(hitTester);
  // Both the tree and the list are told the final effect, the tree first.
  tree.userOLECompleteDrag(done);
  list.userOLECompleteDrag(done);
  host_.print("Dropped " + std::to_string(done));
  return true;
}

// Delete, rename, new libraries and the library folder, as the user does them.
void ScriptRunner::addMaintenanceActions() {
  actions_["label"] = {
      "label [tree|list] <key> [<new text>]: the user edits the label of the tree node (else the list item) with "
      "that key and presses Enter; without a text Escape",
      [this](const std::string& a) { return label(a); }};
  actions_["delete"] = {"delete: the Delete command on the focused tree or list",
                        [this](const std::string& a) { return a.empty() && chooseTool("mnuDelete"); }};
  actions_["newlib"] = {"newlib <0-3>: the New command for an element, symbol, package or padstack library",
                        [this](const std::string& a) {
                          static const char* const kTools[] = {"mnuPartLibrary", "mnuSymbolLibrary",
                                                               "mnuPackageLibrary", "mnuPadstackLibrary"};
                          int kind = 0;
                          // chooseTool fails only when the menu has no tool of that name; a
                          // disabled tool prints a line and still succeeds.
                          if (!parseInt(a, kind) || kind < 0 || kind > 3 || !chooseTool(kTools[kind])) return false;
                          // The new library's node waits for its name.
                          if (const kov::controls::TreeNode* node = explorerForm().treLibTree.editingNode())
                            host_.print("Editing " + node->key() + " | " + node->text());
                          return true;
                        }};
  actions_["chglibpath"] = {"chglibpath: the Change Library Path command (its folder dialog answered by folder)",
                            [this](const std::string& a) { return a.empty() && chooseTool("mnuChgLibPath"); }};
}

bool ScriptRunner::tool(const std::string& arguments) {
  kov::controls::Bands& bands = explorerForm().atvExplorer;
  // Everything after the first space selects among tools of the same name: "#2" takes the second,
  // counted in band order, and any other text must equal the caption.
  const auto space = arguments.find(' ');
  const std::string name = arguments.substr(0, space);
  const std::string which = space == std::string::npos ? std::string() : trim(arguments.substr(space));
  if (name.empty()) return false;
  kov::controls::Tool* found = nullptr;
  if (which.empty()) {
    found = bands.tool(name);
  } else {
    // A band may hold several tools of one name: each is an entry of its own.
    int place = 0;
    const bool byPlace = which[0] == '#';
    // A place must be a whole number from 1 up.
    if (byPlace && (!parseInt(which.substr(1), place) || place < 1)) return false;
    int seen = 0;
    for (const auto& band : bands.bands()) {
      for (kov::controls::Tool* entry : band->tools()) {
        // Separators are skipped and names are compared without regard to case, while captions
        // must match exactly.
        if (entry->type() == kov::controls::ToolType::Separator || !kov::controls::equalsNoCase(entry->name(), name))
          continue;
        if (byPlace ? ++seen == place : entry->caption() == which) {
          found = entry;
          break;
        }
      }
      // The outer loop stops too once a tool is found, so the first match in band order wins.
      if (found != nullptr) break;
    }
  }
  if (found == nullptr) return false;
  // The whole argument text is printed, caption or place included, so the line shows which entry
  // was disabled.
  if (!bands.userClickTool(*found)) host_.print("Tool " + arguments + " not enabled");
  return true;
}

bool ScriptRunner::key(const std::string& arguments) {
  std::vector<std::string> args = words(arguments);
  std::string where;
  // An optional first word "list" or "tree" sends the key through that control's widget instead of
  // the form.
  if (!args.empty() && (args[0] == "list" || args[0] == "tree")) {
    where = args[0];
    args.erase(args.begin());
  }
  int code = 0;
  int shift = 0;
  // After the optional target there must be one key and at most one shift state.
  if (args.empty() || args.size() > 2 || !parseKey(args[0], code)) return false;
  if (args.size() == 2 && !parseShift(args[1], shift)) return false;
  kov::explorer::frmLibexplr& form = explorerForm();
  if (where.empty()) {
    // Without a target the form gets the key down and up directly, with no Qt widget involved.
    form.userKeyDown(code, shift);
    form.userKeyUp(code, shift);
    return true;
  }
  const int qtKey = kov::ui::qtKeyFor(code);
  // Codes the key mapping cannot turn into a Qt key fail the line.
  if (qtKey == Qt::Key_unknown) return false;
  kov::ui::FormView* view = frontend_.qtDesktop().viewFor(form);
  QWidget* widget = nullptr;
  if (view != nullptr) {
    kov::controls::Control& control =
        where == "list" ? static_cast<kov::controls::Control&>(form.lvwLibList) : form.treLibTree;
    widget = view->widgetFor(control);
    // The list shows one of its views at a time: that one takes the keys.
    if (auto* list = qobject_cast<kov::ui::ListViewWidget*>(widget)) widget = &list->currentView();
  }
  // No window, no widget, or a hidden or disabled one means the user could not type there; that is
  // printed, not a failure. A non-null widget implies the view was found, which the lines below
  // rely on.
  if (widget == nullptr || !widget->isVisible() || !widget->isEnabled()) {
    host_.print("Key " + where + " not shown");
    return true;
  }
  // The user clicks into the window first: it is active and the control has the focus.
  view->window().activateWindow();
  widget->setFocus(Qt::OtherFocusReason);
  // Events are processed so that activation and focus settle before focus is checked.
  QCoreApplication::processEvents();
  // If the control still lacks the focus, the keys would reach some other widget, so the line
  // fails.
  if (QApplication::focusWidget() != widget) {
    host_.print("Key " + where + " no focus");
    return false;
  }
  // Sent as the window system sends them: the form's key preview, the
  // control's key events and the view's own handling all see them.
  const Qt::KeyboardModifiers modifiers = kov::ui::qtModifiersFor(shift);
  QString text;
  // Text goes with a key only where it would produce a character: code 65 gives "a", or "A" with
  // Shift, and no text at all with Ctrl or Alt; digits carry text only with no shift keys, and
  // every other key carries none.
  if (code >= 'A' && code <= 'Z' && (shift & (kov::controls::kCtrlMask | kov::controls::kAltMask)) == 0)
    text = QChar((shift & kov::controls::kShiftMask) != 0 ? code : code - 'A' + 'a');
  else if (code >= '0' && code <= '9' && shift == 0)
    text = QChar(code);
  // The guarded pointer becomes null if handling the press destroys the widget, and then no
  // release is sent.
  QPointer<QWidget> target(widget);
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  QApplication::sendEvent(target, &press);
  if (target) {
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(target, &release);
  }
  return true;
}

bool ScriptRunner::chooseTool(const std::string& name) {
  kov::controls::Bands& bands = explorerForm().atvExplorer;
  kov::controls::Tool* tool = bands.tool(name);
  if (tool == nullptr) return false;
  // A tool the user cannot click is reported on the output, while the line still succeeds.
  if (!bands.userClickTool(*tool)) host_.print("Tool " + name + " not enabled");
  return true;
}

bool ScriptRunner::label(const std::string& arguments) {
  std::string rest = arguments;
  // Each call takes the next word, and rest keeps the trimmed remainder, which becomes the new
  // label and may contain spaces.
  auto nextWord = [&rest] {
    const auto space = rest.find_first_of(" \t");
    std::string word = rest.substr(0, space);
    rest = space == std::string::npos ? std::string() : trim(rest.substr(space));
    return word;
  };
  std::string key = nextWord();
  std::string where;
  if (key == "tree" || key == "list") {
    where = key;
    key = nextWord();
  }
  if (key.empty()) return false;
  const std::string& text = rest;
  kov::explorer::frmLibexplr& form = explorerForm();
  kov::controls::TreeModel& tree = form.treLibTree;
  kov::controls::ListModel& list = form.lvwLibList;
  // Without "tree" or "list" a key is looked up first among the tree nodes, and only if none
  // matches among the list items.
  kov::controls::TreeNode* node = where != "list" ? tree.find(key) : nullptr;
  kov::controls::ListItem* item = node == nullptr && where != "tree" ? list.find(key) : nullptr;
  if (node == nullptr && item == nullptr) return false;
  bool taken = false;
  if (node != nullptr) {
    // The node the model edits already (a new library) takes the text at once;
    // another one is clicked first, then edited.
    if (tree.editingNode() != node) {
      // An edit already open on another node is cancelled before this one starts.
      if (tree.editingNode() != nullptr) tree.cancelLabelEdit();
      form.userFocus(tree);
      if (!node->selected()) tree.userClickNode(*node);
      // The click's handlers may rebuild the tree, so the node is found again by key before the
      // edit starts.
      node = tree.find(key);
      if (node == nullptr || !node->selected() || !tree.startLabelEdit()) {
        host_.print("Label " + key + " not editable");
        return true;
      }
    }
    // An empty text is Escape: the edit is cancelled and "cancelled" is printed.
    if (text.empty())
      tree.cancelLabelEdit();
    else
      taken = finishLabelEdit<kov::controls::TreeModel, kov::controls::TreeNode>(tree, text);
  } else {
    if (list.editingItem() != item) {
      if (list.editingItem() != nullptr) list.cancelLabelEdit();
      form.userFocus(list);
      // The item is clicked unless it is both selected and focused already, because the edit
      // starts on the list's selected item.
      if (!item->selected() || list.focusedItem() != item) list.userClickItem(*item);
      // As with the tree, the click may rebuild the list, so the item is looked up again.
      item = list.find(key);
      if (item == nullptr || list.selectedItem() != item || !list.startLabelEdit()) {
        host_.print("Label " + key + " not editable");
        return true;
      }
    }
    if (text.empty())
      list.cancelLabelEdit();
    else
      taken = finishLabelEdit<kov::controls::ListModel, kov::controls::ListItem>(list, text);
  }
  // "taken" means the form's AfterLabelEdit handler did not cancel; a refused start returned
  // earlier with "not editable".
  host_.print("Label " + key + (taken ? " taken" : " cancelled"));
  return true;
}

// Menus, toolbar and context menus as the user reaches them.
void ScriptRunner::addCommandActions() {
  actions_["tool"] = {
      "tool <name> [<caption> | #<n>]: the user chooses a menu or toolbar command; with a caption the entry of that "
      "name and caption, with #n the n-th entry of that name in band order (symbol-group entries share one name "
      "and may share a caption)",
      [this](const std::string& a) { return tool(a); }};
  actions_["menu"] = {"menu <band>: the user opens a menu band; prints its tools", [this](const std::string& a) {
                        kov::controls::Bands& bands = explorerForm().atvExplorer;
                        // Band names are looked up through the menu bands; an unknown one fails.
                        kov::controls::Band* band = bands.band(a);
                        if (band == nullptr) return false;
                        bands.userOpenBand(*band);
                        // The pass may have rebuilt bands: look the band up again.
                        if ((band = bands.band(a)) != nullptr) printBand(*band);
                        return true;
                      }};
  actions_["rclick"] = {
      "rclick [<item key>]: the user right-clicks a list item (without a key: the empty part of the list)",
      [this](const std::string& a) {
        // Without a key the press lands on the empty part of the list and no item is clicked.
        kov::explorer::frmLibexplr& form = explorerForm();
        kov::controls::ListModel& list = form.lvwLibList;
        kov::controls::ListItem* item = nullptr;
        if (!a.empty()) {
          item = list.find(a);
          if (item == nullptr) return false;
        }
        form.userFocus(list);
        const kov::controls::MouseEvent event{kov::controls::kRightButton, 0, 0, 0};
        list.userMouseDown(event);
        // A right press on an unselected item selects it alone.
        if (item != nullptr && !item->selected()) list.userClickItem(*item);
        // Any popup recorded before this click is dropped, so only one asked for by this
        // right-click is opened below.
        frontend_.scriptDesktop().takePopup();
        // The popup is checked after the release, as the list's mouse-up handler may ask for it.
        list.userMouseUp(event);
        openRequestedPopup();
        return true;
      }};
  actions_["rnode"] = {"rnode <node key>: the user right-clicks a tree node", [this](const std::string& a) {
                         kov::explorer::frmLibexplr& form = explorerForm();
                         kov::controls::TreeModel& tree = form.treLibTree;
                         kov::controls::TreeNode* node = tree.find(a);
                         if (node == nullptr) return false;
                         form.userFocus(tree);
                         // For the tree the earlier popup is cleared before the press, so a popup
                         // asked for on the press or the click is the one opened.
                         frontend_.scriptDesktop().takePopup();
                         tree.userMouseDown(kov::controls::MouseEvent{kov::controls::kRightButton, 0, 0, 0});
                         tree.userClickNode(*node);
                         openRequestedPopup();
                         return true;
                       }};
  actions_["focus"] = {"focus tree|list: the user moves the focus to the tree or the list",
                       [this](const std::string& a) {
                         kov::explorer::frmLibexplr& form = explorerForm();
                         if (a == "tree")
                           form.userFocus(form.treLibTree);
                         else if (a == "list")
                           form.userFocus(form.lvwLibList);
                         else
                           return false;
                         return true;
                       }};
  actions_["viewer"] = {"viewer: what the symbol viewer received", [this](const std::string& a) {
                          if (!a.empty()) return false;
                          const kov::catalogue::ExplorerCommands* commands = explorerForm().commands();
                          // Only a recording symbol viewer has received lines to print; anything
                          // else prints "Viewer none".
                          const auto* viewer =
                              commands == nullptr
                                  ? nullptr
                                  : dynamic_cast<const kov::host::RecordingSymbolViewer*>(commands->symbolViewer());
                          if (viewer == nullptr) {
                            host_.print("Viewer none");
                            return true;
                          }
                          for (const std::string& line : viewer->received) host_.print("Viewer " + line);
                          return true;
                        }};
}

// The desktop's popup filter has recorded the band the form asked for; this opens that band as the
// user would see it and prints its tools.
void ScriptRunner::openRequestedPopup() {
  const std::string name = frontend_.scriptDesktop().takePopup();
  if (name.empty()) return;
  kov::controls::Bands& bands = explorerForm().atvExplorer;
  kov::controls::Band* band = bands.band(name);
  if (band == nullptr) return;
  bands.userOpenBand(*band);
  // Opening the band may rebuild the bands, so the band is looked up again before it is printed.
  if ((band = bands.band(name)) != nullptr) printBand(*band);
}

// One header line, then a line for each tool that is not a separator, giving its enabled, visible
// and checked states and its sub-band, or "-" when it has none.
void ScriptRunner::printBand(const kov::controls::Band& band) {
  host_.print("Band " + band.name() + " | " + oneLine(band.caption()));
  for (const kov::controls::Tool* tool : band.tools()) {
    if (tool->type() == kov::controls::ToolType::Separator) continue;
    host_.print("  " + tool->name() + " | " + oneLine(tool->caption()) + " | enabled " + (tool->enabled() ? "1" : "0") +
                " | visible " + (tool->visible() ? "1" : "0") + " | checked " + (tool->checked() ? "1" : "0") +
                " | sub " + (tool->subBand().empty() ? "-" : tool->subBand()));
  }
}

// A key typed into a control: the form sees it first (its key preview), the
// control gets it unless the form took it.
void ScriptRunner::keyThroughForm(kov::controls::Control& control, int code, int shift) {
  kov::explorer::frmLibexplr& form = explorerForm();
  // The form's key preview returns the key it leaves, and a zero there means the form took the
  // key, so the control never sees it; down and up are judged separately.
  if (form.userKeyDown(code, shift) != 0) control.userKeyDown(code, shift);
  if (form.userKeyUp(code, shift) != 0) control.userKeyUp(code, shift);
}

bool ScriptRunner::options(const std::string& commands) {
  OptionsScript script;
  std::string error;
  // A command list that cannot be read fails before the dialog is opened, and the parser's error
  // is printed.
  if (!script.parse(commands, &error)) {
    host_.print("Options cannot read: " + error);
    return false;
  }
  ScriptDesktop& desktop = frontend_.scriptDesktop();
  desktop.queueOptions(std::move(script));
  openOptionsDialog();
  // The flag is cleared only when the desktop shows the options dialog, so a flag still set means
  // the dialog never appeared.
  if (desktop.optionsPending()) {
    // The explorer did not show the dialog (busy, or not loaded).
    desktop.queueOptions(OptionsScript());
    host_.print("Options not shown");
    return false;
  }
  // The line succeeds only when every queued command ran without failing.
  return desktop.optionsFailures() == 0;
}

bool ScriptRunner::searchSeq(const std::string& commands) {
  SearchSeqScript script;
  std::string error;
  if (!script.parse(commands, &error)) {
    host_.print("SearchSeq cannot read: " + error);
    return false;
  }
  ScriptDesktop& desktop = frontend_.scriptDesktop();
  desktop.queueSearchSeq(std::move(script));
  // The View menu's command, as the user chooses it.
  explorerForm().ShowSearchSequence();
  // As with options, a flag still set means the search sequence dialog never appeared.
  if (desktop.searchSeqPending()) {
    desktop.queueSearchSeq(SearchSeqScript());
    host_.print("SearchSeq not shown");
    return false;
  }
  return desktop.searchSeqFailures() == 0;
}

// The explorer's options command, as the menu runs it.
void ScriptRunner::openOptionsDialog() { explorerForm().ShowExplorerOptions(); }

bool ScriptRunner::dump() {
  kov::explorer::frmLibexplr& form = explorerForm();
  // The report always runs in a fixed order: window, status, tree, list, columns, items, paging,
  // page box and page caption.
  host_.print("Window " + oneLine(form.caption()) + " | state " + std::to_string(static_cast<int>(form.windowState())) +
              " | visible " + (form.visible() ? "1" : "0") + " | loaded " + (form.loaded() ? "1" : "0"));
  host_.print("Status " + oneLine(form.staMessage.panelText("MSG1")));
  std::vector<std::string> lines;
  // Tree lines are gathered first, so the "Tree" count line can come before them.
  for (const kov::controls::TreeNode* root : form.treLibTree.roots()) appendNode(*root, 0, lines);
  host_.print("Tree " + std::to_string(form.treLibTree.count()));
  for (const std::string& line : lines) host_.print(line);
  const kov::controls::ListModel& list = form.lvwLibList;
  host_.print("List " + std::to_string(list.count()) + " | style " +
              std::to_string(static_cast<int>(list.viewStyle())));
  std::string columns = "Columns " + std::to_string(list.columnCount());
  for (const kov::controls::ListColumn& column : list.columns()) columns += " | " + column.caption;
  host_.print(columns);
  for (std::size_t index = 0; index < list.count(); ++index) {
    const kov::controls::ListItem& item = list.item(index);
    // The item's text, then the sub-items it holds.
    std::string line = "  " + item.key() + " | " + item.text();
    // Sub-items are numbered from 1, and the loop runs up to the item's own count.
    for (int column = 1; column <= item.subItemCount(); ++column) line += " | " + item.subItem(column);
    if (item.selected()) line += " *";
    host_.print(line);
  }
  std::string buttons;
  // Each paging button adds " 1" or " 0" in index order.
  for (const kov::controls::Button& button : form.cmdBrwse) buttons += button.enabled() ? " 1" : " 0";
  host_.print(std::string("Paging ") + (form.picBrwse.enabled() ? "1" : "0") + " | buttons" + buttons + " | toggle " +
              form.cmdBrwse[4].caption());
  host_.print(std::string("PageBox ") + (form.txtBrwse.enabled() ? "1" : "0") + " | " + form.txtBrwse.text());
  host_.print("PageCaption " + oneLine(form.txtPage.text()));
  return true;
}

bool ScriptRunner::screenshot(const std::string& path) {
  kov::ui::FormView* view = frontend_.qtDesktop().viewFor(explorerForm());
  if (view == nullptr) {
    host_.print("Screenshot " + path + " | no window");
    return false;
  }
  // The whole top-level window is grabbed, not only the form's contents.
  const QPixmap picture = view->window().grab();
  if (!picture.save(QString::fromStdString(path), "PNG")) {
    host_.print("Screenshot " + path + " | not written");
    return false;
  }
  host_.print("Screenshot " + path);
  return true;
}

bool ScriptRunner::runLine(const std::string& raw) {
  const std::string line = trim(raw);
  // Blank lines and lines starting with # count as successful.
  if (line.empty() || line[0] == '#') return true;
  const auto space = line.find_first_of(" \t");
  const std::string name = line.substr(0, space);
  // Only the first space or tab separates the name; the rest, trimmed, is passed on whole.
  const std::string arguments = space == std::string::npos ? std::string() : trim(line.substr(space));
  auto it = actions_.find(name);
  bool ok = false;
  if (it == actions_.end()) {
    // An unknown action returns at once, before events are processed or output is flushed.
    host_.print("Error line " + std::to_string(lineNumber_) + ": unknown action " + name);
    return false;
  }
  ok = it->second.run(arguments);
  // A failed action prints its usage text with the script line number.
  if (!ok) host_.print("Error line " + std::to_string(lineNumber_) + ": " + it->second.usage);
  // Let the windows catch up, then drop those of unloaded forms.
  QCoreApplication::processEvents();
  // Objects waiting for deleteLater are deleted here rather than waiting for an event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  host_.flush();
  return ok;
}

int ScriptRunner::run(std::istream& script) {
  int failures = 0;
  lineNumber_ = 0;
  // Every line read, blank or comment, advances the number used in error messages, and reading
  // stops once the host has received a shutdown.
  for (std::string line; !host_.shutdownReceived() && std::getline(script, line);) {
    ++lineNumber_;
    if (!runLine(line)) ++failures;
  }
  // The result is the number of lines that failed, 0 for a clean run.
  return failures;
}

}  // namespace kovhost
