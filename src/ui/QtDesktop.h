#pragma once
// The desktop of the explorer's forms on Qt 6 Widgets: message boxes and the
// Yes/No question, modal showing of a form's window, the folder chooser, the
// clipboard, the busy pointer, pending events, screen metrics, locale and
// fonts, and one window per loaded form (frmLibexplr, frmSplash, frmTVRMsgBox,
// and a generic window for other forms). It also owns the help window and
// makes the symbol viewer's windows.
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "controls/Bands.h"
#include "host/Desktop.h"
#include "ui/Twips.h"

class QScreen;
class QWidget;

namespace kov::ui {

class FormView;
class HelpWindow;

class QtDesktop : public host::Desktop {
 public:
  // A QApplication must exist.
  QtDesktop();
  ~QtDesktop() override;
  QtDesktop(const QtDesktop&) = delete;
  QtDesktop& operator=(const QtDesktop&) = delete;

  int messageBox(const std::string& prompt, int32_t flags, const std::string& title) override;
  bool question(const std::string& text, const std::string& title) override;
  void showModal(controls::Form& form) override;
  std::string browseForFolder(const std::string& prompt) override;

  std::string clipboardText() override;
  void setClipboardText(const std::string& text) override;
  void clearClipboard() override;

  controls::MousePointer screenPointer() const override { return pointer_; }
  void setScreenPointer(controls::MousePointer pointer) override;
  void processEvents() override;

  host::PixelRect workArea() const override;
  host::PixelRect screen() const override;
  double twipsPerPixelX() const override;
  double twipsPerPixelY() const override;
  // From the screen's physical size: one millimetre of a drawing is one on the screen.
  double pixelsPerMillimetre() const override;

  uint32_t systemLocale() const override;
  int defaultCharset() const override;
  bool fontInstalled(const std::string& face) const override;
  std::string iconTitleFontFace() const override;

  void activateWindow(const std::string& caption) override;

  void formLoaded(controls::Form& form) override;
  void formUnloaded(controls::Form& form) override;

  void helpCommand(const std::string& helpFile, const std::string& command) override;
  void quitHelp(const std::string& helpFile) override;
  // A symbol viewer window (it also records what it receives).
  std::unique_ptr<host::SymbolViewer> createSymbolViewer() override;

  // --- beyond the desktop interface
  // The kernel's help display: shows a topic of a help file (1) or nothing (0).
  int32_t showHelpTopic(const std::string& helpFile, int32_t topic);
  HelpWindow* helpWindow() const;
  // The window of a loaded form (nullptr when none).
  FormView* viewFor(const controls::Form& form) const;
  TwipsScale scale() const { return {twipsPerPixelX(), twipsPerPixelY()}; }

  // Asked before a popup menu band is shown; false shows nothing. Unset:
  // every popup is shown.
  std::function<bool(const controls::Band& band)> popupFilter;

  // The platform's result number of a Qt standard button (2 for any other).
  static int standardResultForButton(int qtStandardButton);

  // The shown window of the explorer form (nullptr when none).
  QWidget* explorerWindow() const;

 private:
  std::unique_ptr<FormView> createView(controls::Form& form);

  std::map<const controls::Form*, std::unique_ptr<FormView>> views_;
  std::unique_ptr<HelpWindow> help_;
  controls::MousePointer pointer_ = controls::MousePointer::Default;
};

}  // namespace kov::ui
