#pragma once
// What a script does with the preview window, each as the user does it:
//
//   preview on|off          the toolbar's preview toggle, clicked when it is not so already
//   prevdump                caption, entries (the current one marked), object numbers,
//                           flags, zoom and limit per pane, placement and splitter (twips)
//   prevkey <pane> <key>    a key in pane 0 or 1: +, - or ctrl+home
//   prevcombo <n>           the user chooses entry n (from 1) of the combo box
//   prevshot <png>          a picture of the preview window
#include <functional>
#include <string>

namespace kov::explorer {
class frmLibexplr;
}
namespace kov::ui {
class QtDesktop;
}

namespace kovhost {

class PreviewScript {
 public:
  using Printer = std::function<void(const std::string& line)>;

  PreviewScript(kov::explorer::frmLibexplr& explorer, kov::ui::QtDesktop& desktop, Printer print)
      : explorer_(explorer), desktop_(desktop), print_(std::move(print)) {}

  // Each returns false for arguments it cannot read or an action that cannot be done.
  bool switchPreview(const std::string& arguments);
  bool dump();
  bool key(const std::string& arguments);
  bool combo(const std::string& arguments);
  bool shot(const std::string& path);

 private:
  kov::explorer::frmLibexplr& explorer_;
  kov::ui::QtDesktop& desktop_;
  Printer print_;
};

}  // namespace kovhost
