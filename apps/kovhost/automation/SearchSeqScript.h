#pragma once
// What a script does in the search sequence dialog while it is shown:
// commands separated by ";", each acting on the dialog as the user would.
//
//   tab <tab>                      show a tab
//   select <tab> <entry>           click an entry (it becomes current)
//   check <tab> <entry>            check an entry (the library joins the sequence)
//   uncheck <tab> <entry>          clear it
//   up [<tab>] | down [<tab>]      the tab's Up or Down button on its current entry
//   selectall [<tab>]              "Select All" on the tab (the shown one without)
//   unselectall [<tab>]            "UnSelect All"
//   dump                           the four lists with their checks and buttons
//   accept | cancel                press Accept or Cancel
//
// <tab>: 0 to 3, a caption ("Element") or a key (PART, SYM, PKG, PAD), without
// case. <entry>: its position from 1, or its text. A dialog left open after
// the last command is closed without a choice.
#include <functional>
#include <string>
#include <vector>

namespace kov::dialogs {
class frmSearchSeq;
}

namespace kovhost {

class SearchSeqScript {
 public:
  using Printer = std::function<void(const std::string& line)>;

  // Splits the commands; false with the bad command in *error when one is
  // not of the syntax above.
  bool parse(const std::string& text, std::string* error);
  bool empty() const { return commands_.empty(); }

  // Runs every command on the shown dialog, printing one line each; returns
  // the number of commands that failed.
  int run(kov::dialogs::frmSearchSeq& dialog, const Printer& print) const;

  // The four lists: per kind its buttons, then one line per entry.
  static void dump(const kov::dialogs::frmSearchSeq& dialog, const Printer& print);

 private:
  std::vector<std::vector<std::string>> commands_;
};

}  // namespace kovhost
