#pragma once
// The desktop of explorer operations run without a user (kovlib, benchmarks): nobody is there to answer, so
// every message box and question is written to the error stream and answered
// the safe way (No, Cancel or Abort; OK where it is the only button), folder
// dialogs are cancelled and modal forms are closed without a choice.
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "host/Desktop.h"

namespace kov::host {

class BatchDesktop : public Desktop {
 public:
  // Messages go to `err`, one line each: `program`, a colon, the box's title
  // and a colon when the title has a letter or digit, then the text.
  // kovlib's program is "kovlib: <verb>".
  explicit BatchDesktop(std::ostream& err, std::string program = "kovlib") : err_(err), program_(std::move(program)) {}

  // The answer to a box with these flags: No for Yes/No, Cancel where the box
  // has one, Abort for Abort/Retry/Ignore, OK for OK alone.
  static int batchAnswer(int32_t flags);
  // How many messages, questions and dialogs were answered so far.
  int answered() const { return answered_; }
  // The texts of the message boxes shown so far, in order, so that a caller
  // can tell which of them a failure showed.
  const std::vector<std::string>& messages() const { return messages_; }

  // A question the caller answers itself (a command line that is the
  // confirmation): written as question() writes it, with the answer.
  bool answer(const std::string& text, const std::string& title, bool yes);

  int messageBox(const std::string& prompt, int32_t flags, const std::string& title) override;
  bool question(const std::string& text, const std::string& title) override;
  void showModal(controls::Form& form) override;
  std::string browseForFolder(const std::string& prompt) override;

  std::string clipboardText() override { return clipboard_; }
  void setClipboardText(const std::string& text) override { clipboard_ = text; }
  void clearClipboard() override { clipboard_.clear(); }

  controls::MousePointer screenPointer() const override { return pointer_; }
  void setScreenPointer(controls::MousePointer pointer) override { pointer_ = pointer; }
  void processEvents() override {}

  PixelRect workArea() const override { return {0, 0, 1920, 1080}; }
  PixelRect screen() const override { return {0, 0, 1920, 1080}; }
  double twipsPerPixelX() const override { return 15; }
  double twipsPerPixelY() const override { return 15; }

  uint32_t systemLocale() const override { return 1033; }
  int defaultCharset() const override { return 0; }
  bool fontInstalled(const std::string&) const override { return false; }
  std::string iconTitleFontFace() const override { return {}; }

  void activateWindow(const std::string&) override {}
  void formLoaded(controls::Form&) override {}
  void formUnloaded(controls::Form&) override {}
  void helpCommand(const std::string&, const std::string&) override {}
  void quitHelp(const std::string&) override {}

 private:
  std::ostream& err_;
  std::string program_;
  // The line's start: the program and the title when it says anything.
  std::string lead(const std::string& title) const;
  int answered_ = 0;
  std::vector<std::string> messages_;
  std::string clipboard_;
  controls::MousePointer pointer_ = controls::MousePointer::Default;
};

}  // namespace kov::host
