#pragma once
// A desktop for tests: records every message box, question, modal form,
// pointer change, clipboard use, help command and window load, and answers
// from queues. Work area, screen, locale and installed fonts are settable;
// twips per pixel is 15.
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "controls/Form.h"
#include "host/Desktop.h"

namespace kov::test {

class ScriptedDesktop : public host::Desktop {
 public:
  struct MessageBoxCall {
    std::string prompt;
    int32_t flags = 0;
    std::string title;
  };
  struct QuestionCall {
    std::string text;
    std::string title;
  };
  struct HelpCall {
    std::string helpFile;
    std::string command;  // "" for a quit
  };
  // What the user does while a form is shown modally.
  using ModalAction = std::function<void(controls::Form&)>;

  // --- scripted answers
  std::deque<int> messageBoxAnswers;      // when empty: the box's safest button
  std::deque<bool> questionAnswers;       // when empty: no
  std::deque<ModalAction> modalActions;   // when empty: nothing is pressed
  std::deque<std::string> folderAnswers;  // when empty: cancelled

  // --- settable platform facts
  host::PixelRect work{40, 20, 1040, 760};
  host::PixelRect screenRect{0, 0, 1280, 800};
  uint32_t locale = 1033;
  int charset = 0;
  std::set<std::string> installedFonts{"Arial"};
  std::string iconTitleFace = "DejaVu Sans";
  // Runs at every processEvents: lets a test look at a window mid-operation.
  std::function<void()> onProcessEvents;

  // --- what was shown
  std::vector<MessageBoxCall> messageBoxes;
  std::vector<QuestionCall> questions;
  std::vector<std::string> modalForms;  // form names, in order
  std::vector<std::string> folderPrompts;
  std::vector<controls::MousePointer> pointerChanges;
  std::vector<std::string> activatedWindows;
  std::vector<HelpCall> helpCalls;
  // "load <form>", "unload <form>", "modal <form>", "pointer <n>" in order.
  std::vector<std::string> log;
  std::string clipboard;
  int processEventsCalls = 0;

  // A modal action that clicks a button of the form.
  static ModalAction clickButton(const std::string& name, int index = -1);
  // A modal action that closes the form without a button.
  static ModalAction closeForm();
  // How often the log holds this entry.
  int logCount(const std::string& entry) const;

  int messageBox(const std::string& prompt, int32_t flags, const std::string& title) override;
  bool question(const std::string& text, const std::string& title) override;
  void showModal(controls::Form& form) override;
  std::string browseForFolder(const std::string& prompt) override;

  std::string clipboardText() override { return clipboard; }
  void setClipboardText(const std::string& text) override { clipboard = text; }
  void clearClipboard() override { clipboard.clear(); }

  controls::MousePointer screenPointer() const override { return pointer_; }
  void setScreenPointer(controls::MousePointer pointer) override;
  void processEvents() override;

  host::PixelRect workArea() const override { return work; }
  host::PixelRect screen() const override { return screenRect; }
  double twipsPerPixelX() const override { return 15; }
  double twipsPerPixelY() const override { return 15; }

  uint32_t systemLocale() const override { return locale; }
  int defaultCharset() const override { return charset; }
  bool fontInstalled(const std::string& face) const override;
  std::string iconTitleFontFace() const override { return iconTitleFace; }

  void activateWindow(const std::string& caption) override { activatedWindows.push_back(caption); }

  void formLoaded(controls::Form& form) override { log.push_back("load " + form.name()); }
  void formUnloaded(controls::Form& form) override { log.push_back("unload " + form.name()); }

  void helpCommand(const std::string& helpFile, const std::string& command) override {
    helpCalls.push_back({helpFile, command});
  }
  void quitHelp(const std::string& helpFile) override { helpCalls.push_back({helpFile, ""}); }

 private:
  controls::MousePointer pointer_ = controls::MousePointer::Default;
};

}  // namespace kov::test
