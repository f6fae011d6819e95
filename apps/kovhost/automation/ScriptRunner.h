#pragma once
// Replays a script against the real forms: one action per line, the action's
// name first, then its arguments; blank lines and lines starting with "#" are
// skipped. Every action prints what it found in a fixed format, so that the
// same script gives the same output every run. New actions are one entry in
// the action table.
#include <functional>
#include <istream>
#include <map>
#include <string>

namespace kov::controls {
class Band;
class Control;
}  // namespace kov::controls
namespace kov::explorer {
class frmLibexplr;
}

namespace kovhost {

class Host;
class ScriptFrontend;

class ScriptRunner {
 public:
  ScriptRunner(Host& host, ScriptFrontend& frontend);

  // Runs every line; stops early once the explorer sent "SHUTDOWN". Returns
  // the number of lines that failed (unknown action, bad arguments).
  int run(std::istream& script);
  // Runs one line (without its line break); false when it failed.
  bool runLine(const std::string& line);

  // The actions by name, with a one-line description of their arguments.
  struct Action {
    std::string usage;
    std::function<bool(const std::string& arguments)> run;
  };
  const std::map<std::string, Action>& actions() const { return actions_; }

 private:
  kov::explorer::frmLibexplr& explorerForm();
  void addActions();
  void addCatalogueActions();
  void addCommandActions();
  void addTransferActions();
  void addMaintenanceActions();
  void addPreviewActions();
  // The user chooses a command of the menus; a disabled one prints a line.
  bool chooseTool(const std::string& name);
  // "<name> [<caption> | #<n>]": one entry among the tools of that name.
  bool tool(const std::string& arguments);
  // "[list|tree] <code> [<shift>]": a key on the window, or typed into the
  // list's or the tree's widget.
  bool key(const std::string& arguments);
  bool label(const std::string& arguments);
  // One line for the band, then one per tool.
  void printBand(const kov::controls::Band& band);
  // The context band the last right click asked for: opened as the user
  // opens it, then printed.
  void openRequestedPopup();
  void keyThroughForm(kov::controls::Control& control, int code, int shift);
  bool options(const std::string& commands);
  bool searchSeq(const std::string& commands);
  bool drag(const std::string& arguments);
  void openOptionsDialog();
  bool dump();
  bool screenshot(const std::string& path);

  Host& host_;
  ScriptFrontend& frontend_;
  std::map<std::string, Action> actions_;
  int lineNumber_ = 0;
};

}  // namespace kovhost
