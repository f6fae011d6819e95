#pragma once
// What a script does in the options dialog while it is shown: commands
// separated by ";", each acting on the dialog as the user would.
//
//   tab <tab>                      show a tab
//   check <tab> <entry>            check a column entry of a kind's tab
//   uncheck <tab> <entry>          clear it
//   selectall [<tab>]              "Select All" on the tab (the shown one without)
//   unselectall [<tab>]            "UnSelect All"
//   pagesize <text>                type into the page size cell and press Enter
//   mode pages|all|0|1             pick the display mode
//   accept | cancel                press Accept or Cancel
//
// <tab>: 0 to 4, a caption ("Element", "General") or a key (PART, SYM, PKG,
// PAD, GEN), without case. <entry>: its position from 1, or its caption.
// A dialog left open after the last command is closed without a choice.
#include <functional>
#include <string>
#include <vector>

namespace kov::dialogs {
class frmOptions;
}

namespace kovhost {

class OptionsScript {
 public:
  using Printer = std::function<void(const std::string& line)>;

  // Splits the commands; false with the bad command in *error when one is
  // not of the syntax above.
  bool parse(const std::string& text, std::string* error);
  const std::vector<std::vector<std::string>>& commands() const { return commands_; }

  // Runs every command on the shown dialog, printing one line each; returns
  // the number of commands that failed.
  int run(kov::dialogs::frmOptions& dialog, const Printer& print) const;

 private:
  std::vector<std::vector<std::string>> commands_;
};

}  // namespace kovhost
