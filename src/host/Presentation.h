#pragma once
// How the explorer presents itself: the titles of its messages, the dialog
// font, the help file and current topic, and the four-button message box.
#include <cstdint>
#include <functional>
#include <string>

namespace kov::host {

// The locale-dependent font of every window.
struct DialogFont {
  std::string name;  // at most 80 characters
  int size = 8;
  int charset = 0;
  bool bold = false;
};

struct Presentation {
  std::string explorerTitle;  // 5076 "Library Explorer"
  std::string questionTitle;  // module-wide question title, never assigned here
  DialogFont dialogFont;
  std::string helpFilePath;
  int32_t helpTopic = 0;  // current help topic
  // The four-button message box (frmTVRMsgBox::ShowMe), set by the component.
  std::function<int(const std::string& prompt, int32_t flags, const std::string& title)> fourButtonBox;
};

}  // namespace kov::host
