/*
 * Creates the splash window's controls and their design layout in the default constructor; the
 * second constructor also stores the explorer's services and presentation, without which Load does
 * nothing. Load and Unload are guarded by loaded_ and register or unregister the form with the
 * desktop. ShowAsSplash loads the window and shows it with cmdOk hidden. SetMessage changes lblMsg
 * and lets the desktop process events, so the new text appears while the caller is still busy.
 */
#include "dialogs/frmSplash.h"

#include "host/Help.h"
#include "host/Localise.h"

namespace kov::dialogs {

frmSplash::frmSplash()
    : controls::Form("frmSplash"),
      imgPicture("imgPicture"),
      lblSystemName("lblSystemName"),
      lblMsg("lblMsg"),
      cmdOk("cmdOk") {
  addControl(imgPicture);
  addControl(lblSystemName);
  addControl(lblMsg);
  addControl(cmdOk);
  setDesign();
  wireEvents();
}

// Delegates to the default constructor so the controls exist and are wired before the two pointers
// are set.
frmSplash::frmSplash(host::Services& services, host::Presentation& presentation) : frmSplash() {
  services_ = &services;
  presentation_ = &presentation;
}

frmSplash::~frmSplash() = default;

void frmSplash::setDesign() {
  setCaption("");
  setTopmost(false);
  setVisible(false);
  move(0, 0, kDesignWidth, kDesignHeight);
  imgPicture.move(0, 0, kDesignWidth, 2400);
  lblSystemName.setCaption("");
  lblSystemName.setVisible(false);
  lblSystemName.move(120, 2480, 5760, 300);
  lblMsg.setCaption("Loading application...");
  lblMsg.setTag("10301");
  lblMsg.setVisible(true);
  lblMsg.move(120, 2860, 5760, 300);
  cmdOk.setCaption("OK");
  cmdOk.setTag("991451");
  cmdOk.setVisible(true);
  cmdOk.move(4680, 3300, 1200, 420);
}

void frmSplash::wireEvents() {
  onResize = [this] { Form_Resize(); };
  onQueryUnload = [this](bool& cancel) {
    Form_QueryUnload(cancel);
    if (!cancel) Unload();
  };
  onKeyUp = [this](controls::KeyEvent& event) { Form_KeyUp(event); };
  cmdOk.onClick = [this] { Unload(); };
}

void frmSplash::Load() {
  // A form built with the default constructor has no services, so it never loads and ShowAsSplash
  // shows nothing.
  if (loaded_ || services_ == nullptr) return;
  // Each load starts again from the design layout, undoing the captions and visibility a previous
  // load changed.
  setDesign();
  loaded_ = true;
  host::Services& services = *services_;
  services.desktop.formLoaded(*this);

  host::ChooseDialogFont(services, *presentation_);
  host::LocaliseForm(services, *presentation_, *this);
  imgPicture.move(0, 0, imgPicture.width(), imgPicture.height());
  lblSystemName.setVisible(true);
  lblSystemName.setCaption(services.kernelString("MAKER_NAME") + " " + services.kernelString("PRODUCT_NAME"));

  const host::PixelRect screen = services.desktop.screen();
  // The screen rectangle is in pixels and the form in twips: a 1920-pixel-wide screen at 15 twips
  // per pixel is 28800 twips, so a 6000-twip window gets left 11400.
  const double screenWidth = (screen.right - screen.left) * services.desktop.twipsPerPixelX();
  const double screenHeight = (screen.bottom - screen.top) * services.desktop.twipsPerPixelY();
  move((screenWidth - width()) / 2, (screenHeight - height()) / 2, width(), height());
  setTopmost(true);
}

void frmSplash::Unload() {
  if (!loaded_) return;
  setVisible(false);
  loaded_ = false;
  if (services_ != nullptr) services_->desktop.formUnloaded(*this);
}

void frmSplash::ShowAsSplash(bool showMessage) {
  Load();
  if (!loaded_) return;
  lblMsg.setVisible(showMessage);
  cmdOk.setVisible(false);
  setVisible(true);
}

void frmSplash::SetMessage(const std::string& text) {
  lblMsg.setCaption(text);
  Repaint();
}

void frmSplash::Repaint() {
  // processEvents lets pending paint events run now; it is skipped when the form is not loaded.
  if (loaded_ && services_ != nullptr) services_->desktop.processEvents();
}

void frmSplash::Form_Resize() { imgPicture.move(0, 0, imgPicture.width(), imgPicture.height()); }

void frmSplash::Form_QueryUnload(bool& /*cancel*/) { cmdOk.setVisible(false); }

void frmSplash::Form_KeyUp(controls::KeyEvent& event) {
  // shift must equal the Ctrl mask exactly, so only Ctrl+F1 opens help and Ctrl+Shift+F1 does
  // nothing.
  if (event.keyCode == controls::kKeyF1 && event.shift == controls::kCtrlMask && services_ != nullptr)
    host::ContextHelp(*services_, *presentation_);
}

}  // namespace kov::dialogs
