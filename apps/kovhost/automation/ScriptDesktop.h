#pragma once
// The desktop of a script run: the Qt desktop, except that nothing waits for a
// person. Every message box, question, folder dialog, popup menu and modal
// form prints one line and takes its answer from the queue the script fills;
// an empty queue gives the answer of a box closed without a choice.
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "OptionsScript.h"
#include "SearchSeqScript.h"
#include "host/Desktop.h"
#include "ui/QtDesktop.h"

namespace kovhost {

class ScriptDesktop : public kov::host::Desktop {
 public:
  using Printer = std::function<void(const std::string& line)>;
  ScriptDesktop(kov::ui::QtDesktop& qt, Printer print);
  ~ScriptDesktop() override;

  // "yes", "no", "yestoall", "cancel", "ok", "abort", "retry", "ignore" or a
  // result number; false for anything else.
  bool queueAnswer(const std::string& answer);
  void queueFolder(const std::string& folder) { folders_.push_back(folder); }
  std::size_t pendingAnswers() const { return answers_.size(); }
  // Commands for the next options dialog; it runs them when it is shown.
  void queueOptions(OptionsScript script);
  // Whether the queued options commands ran, and how many of them failed.
  bool optionsPending() const { return optionsPending_; }
  int optionsFailures() const { return optionsFailures_; }
  // The same for the next search sequence dialog.
  void queueSearchSeq(SearchSeqScript script);
  bool searchSeqPending() const { return searchSeqPending_; }
  int searchSeqFailures() const { return searchSeqFailures_; }

  // The band of the last popup menu asked for since the last call ("" for none).
  std::string takePopup() { return std::exchange(lastPopup_, std::string()); }

  // The result number of an answer word or number; 0 when it is neither.
  static int answerNumber(const std::string& answer);
  // What a box with these flags returns when it is closed without a choice.
  static int closedResult(int32_t flags);

  int messageBox(const std::string& prompt, int32_t flags, const std::string& title) override;
  bool question(const std::string& text, const std::string& title) override;
  void showModal(kov::controls::Form& form) override;
  std::string browseForFolder(const std::string& prompt) override;

  std::string clipboardText() override { return qt_.clipboardText(); }
  void setClipboardText(const std::string& text) override { qt_.setClipboardText(text); }
  void clearClipboard() override { qt_.clearClipboard(); }
  kov::controls::MousePointer screenPointer() const override { return qt_.screenPointer(); }
  void setScreenPointer(kov::controls::MousePointer pointer) override { qt_.setScreenPointer(pointer); }
  void processEvents() override { qt_.processEvents(); }
  kov::host::PixelRect workArea() const override { return qt_.workArea(); }
  kov::host::PixelRect screen() const override { return qt_.screen(); }
  double twipsPerPixelX() const override { return qt_.twipsPerPixelX(); }
  double twipsPerPixelY() const override { return qt_.twipsPerPixelY(); }
  double pixelsPerMillimetre() const override { return qt_.pixelsPerMillimetre(); }
  uint32_t systemLocale() const override { return qt_.systemLocale(); }
  int defaultCharset() const override { return qt_.defaultCharset(); }
  bool fontInstalled(const std::string& face) const override { return qt_.fontInstalled(face); }
  std::string iconTitleFontFace() const override { return qt_.iconTitleFontFace(); }
  void activateWindow(const std::string& caption) override { qt_.activateWindow(caption); }
  void formLoaded(kov::controls::Form& form) override { qt_.formLoaded(form); }
  void formUnloaded(kov::controls::Form& form) override { qt_.formUnloaded(form); }
  void helpCommand(const std::string& helpFile, const std::string& command) override {
    qt_.helpCommand(helpFile, command);
  }
  void quitHelp(const std::string& helpFile) override { qt_.quitHelp(helpFile); }

 private:
  // The next queued answer, "" when the queue is empty.
  std::string takeAnswer();

  kov::ui::QtDesktop& qt_;
  Printer print_;
  std::deque<std::string> answers_;
  std::deque<std::string> folders_;
  OptionsScript options_;
  bool optionsPending_ = false;
  int optionsFailures_ = 0;
  SearchSeqScript searchSeq_;
  bool searchSeqPending_ = false;
  int searchSeqFailures_ = 0;
  std::string lastPopup_;
};

// One line for the output: line breaks written as \n.
std::string oneLine(const std::string& text);

}  // namespace kovhost
