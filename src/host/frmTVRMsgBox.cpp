/*
 * Shows a modal box with four buttons whose results come from buttonResult. ShowMe loads the form,
 * which resets the design layout and localises it, then puts in the prompt and title. It grows the
 * label, buttons and form for long prompts, picks the default and focused button from the flags,
 * centres the box and shows it modally with result preset to kIdCancel. A button click, or a typed
 * letter that matches a caption's underlined letter, sets result and hides the box. Afterwards the
 * mouse pointer is restored and the form is unloaded.
 */
#include "host/frmTVRMsgBox.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/Localise.h"
#include "host/MessageBox.h"

namespace kov::host {

namespace {

// Text metrics of the dialog font as the box estimates them (twips).
constexpr double kCharWidth = 90;
constexpr double kLineHeight = 240;

std::size_t characterCount(std::string_view text) {
  // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so an "é" stored in two
  // bytes counts as one character.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The letter after "&" in a caption, 0 when none.
int underlinedLetter(const std::string& caption) {
  const auto amp = caption.find('&');
  // Only the first "&" counts: "Yes &To All" gives 'T', "Cancel" gives 0, and a trailing "&" gives
  // 0.
  if (amp == std::string::npos || amp + 1 >= caption.size()) return 0;
  return std::toupper(static_cast<unsigned char>(caption[amp + 1]));
}

}  // namespace

frmTVRMsgBox::frmTVRMsgBox()
    : controls::Form("frmTVRMsgBox"),
      cmdBut{{controls::Button("cmdBut", 0), controls::Button("cmdBut", 1), controls::Button("cmdBut", 2),
              controls::Button("cmdBut", 3)}},
      lblPrompt("lblPrompt"),
      imgIcon("imgIcon") {
  for (controls::Button& button : cmdBut) addControl(button);
  addControl(lblPrompt);
  addControl(imgIcon);
  for (int i = 0; i < 4; ++i) cmdBut[static_cast<std::size_t>(i)].onClick = [this, i] { cmdBut_Click(i); };
  // Turns a close request into hiding, the same step a button click takes; the form stays loaded
  // until Unload.
  onQueryUnload = [this](bool& cancel) {
    // Closing the box without a button leaves the preset result.
    cancel = true;
    setVisible(false);
  };
  onKeyDown = [this](controls::KeyEvent& event) {
    const bool letter =
        (event.keyCode >= 'A' && event.keyCode <= 'Z') || (event.keyCode >= '0' && event.keyCode <= '9');
    // Shift is allowed, but Ctrl or Alt leave the key unhandled here, as do key codes outside A–Z
    // and 0–9.
    if (!letter || (event.shift & (controls::kCtrlMask | controls::kAltMask)) != 0) return;
    userKeyPress(event.keyCode);
  };
  setDesign();
}

frmTVRMsgBox::frmTVRMsgBox(Services& services, const Presentation& presentation) : frmTVRMsgBox() {
  services_ = &services;
  presentation_ = &presentation;
}

frmTVRMsgBox::~frmTVRMsgBox() = default;

int frmTVRMsgBox::buttonResult(int index) {
  static constexpr std::array<int, 4> kResults = {kIdYes, kIdNo, kIdYesToAll, kIdCancel};
  // Index 0 gives kIdYes and 2 gives kIdYesToAll; any index outside 0..3 gives kIdCancel.
  return index >= 0 && index < 4 ? kResults[static_cast<std::size_t>(index)] : kIdCancel;
}

void frmTVRMsgBox::setDesign() {
  static constexpr std::array<const char*, 4> kCaptions = {"&Yes", "&No", "Yes &To All", "Cancel"};
  static constexpr std::array<const char*, 4> kTags = {"39171", "39172", "39173", "99388"};
  setVisible(false);
  setCaption("");
  move(0, 0, kDesignWidth, kDesignHeight);
  imgIcon.move(180, 240, 480, 480);
  lblPrompt.setCaption("");
  lblPrompt.move(780, 240, kPromptWidth, kPromptHeight);
  for (std::size_t i = 0; i < cmdBut.size(); ++i) {
    cmdBut[i].setCaption(kCaptions[i]);
    cmdBut[i].setTag(kTags[i]);
    cmdBut[i].setDefault(false);
    // Only the fourth button is the cancel button.
    cmdBut[i].setCancel(i == 3);
    // Buttons are 1275 wide at a 1395 pitch, so the fourth starts at 4365 and ends at 5640, inside
    // the 5790 design width.
    cmdBut[i].move(180 + static_cast<double>(i) * 1395, kButtonTop, 1275, 375);
  }
  tabOrder = {0, 1, 2, 3};
}

void frmTVRMsgBox::Load() {
  // Does nothing when the form is already loaded or was built without services. setDesign runs
  // before LocaliseForm, so the localised captions replace the design ones. userKeyPress reads
  // captions at the moment of the key press, so hot letters follow the localised text.
  if (loaded_ || services_ == nullptr) return;
  setDesign();
  loaded_ = true;
  services_->desktop.formLoaded(*this);
  LocaliseForm(*services_, *presentation_, *this);
}

void frmTVRMsgBox::Unload() {
  if (!loaded_) return;
  setVisible(false);
  loaded_ = false;
  if (services_ != nullptr) services_->desktop.formUnloaded(*this);
}

void frmTVRMsgBox::growForPrompt(const std::string& prompt) {
  double lines = 0;
  std::size_t start = 0;
  while (true) {
    const auto end = prompt.find('\n', start);
    // When no newline is left, end - start is very large and substr keeps the rest of the string.
    const std::string_view line = std::string_view(prompt).substr(start, end - start);
    // Each line takes at least one row. E.g. 100 characters need 9000 twips, and 9000 / 4800
    // rounds up to 2 rows; an empty line still takes 1.
    lines += std::max(1.0, std::ceil(static_cast<double>(characterCount(line)) * kCharWidth / kPromptWidth));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Growth is added to the design sizes: two rows fit the 480-twip label, while four rows give 960
  // - 480 = 480, moving the buttons to 1800 and the form height to 2520.
  const double grow = std::max(0.0, lines * kLineHeight - kPromptHeight);
  lblPrompt.setHeight(kPromptHeight + grow);
  for (controls::Button& button : cmdBut) button.setTop(kButtonTop + grow);
  setHeight(kDesignHeight + grow);
}

void frmTVRMsgBox::setTabOrder(int32_t boxFlags) {
  // The mask value rotates the order so the chosen button comes first, e.g. 0x200 gives {2, 3, 0,
  // 1}, making button 2 the default and focused one. Any other value starts at button 0.
  switch (boxFlags & kMbDefaultButtonMask) {
    case 0x100: tabOrder = {1, 2, 3, 0}; break;
    case 0x200: tabOrder = {2, 3, 0, 1}; break;
    case 0x300: tabOrder = {3, 0, 1, 2}; break;
    default: tabOrder = {0, 1, 2, 3}; break;
  }
  for (std::size_t i = 0; i < cmdBut.size(); ++i) cmdBut[i].setDefault(static_cast<int>(i) == tabOrder.front());
  setFocus(&cmdBut[static_cast<std::size_t>(tabOrder.front())]);
}

int frmTVRMsgBox::ShowMe(const std::string& prompt, int32_t boxFlags, const std::string& title) {
  // Without services nothing is shown and kIdCancel comes back.
  if (services_ == nullptr) return kIdCancel;
  Desktop& desktop = services_->desktop;
  const controls::MousePointer savedPointer = desktop.screenPointer();
  desktop.setScreenPointer(controls::MousePointer::Default);

  Load();
  flags = boxFlags;
  lblPrompt.setCaption(prompt);
  setCaption(title);
  growForPrompt(prompt);
  setTabOrder(boxFlags);
  // Centred on the screen, where the platform's standard box appears too.
  const PixelRect screen = desktop.screen();
  const double screenWidth = (screen.right - screen.left) * desktop.twipsPerPixelX();
  const double screenHeight = (screen.bottom - screen.top) * desktop.twipsPerPixelY();
  // Uses the size set by growForPrompt. E.g. a screen 28800 twips wide and a width of 5790 give a
  // left of 11505.
  move((screenWidth - width()) / 2, (screenHeight - height()) / 2, width(), height());

  result = kIdCancel;
  setVisible(true);
  desktop.showModal(*this);
  setVisible(false);

  desktop.setScreenPointer(savedPointer);
  // The result is taken before Unload. The next ShowMe calls Load again, which restores the design
  // layout before growing it.
  const int pressed = result;
  Unload();
  return pressed;
}

void frmTVRMsgBox::ShowMe(const std::string& prompt, int32_t boxFlags, const std::string& title, int& pressed) {
  pressed = ShowMe(prompt, boxFlags, title);
}

void frmTVRMsgBox::userKeyPress(int ascii) {
  // Values outside 1–127 are ignored. The first button whose underlined letter matches the
  // upper-cased key is clicked as if by the user.
  if (ascii <= 0 || ascii > 127) return;
  const int letter = std::toupper(ascii);
  for (controls::Button& button : cmdBut) {
    if (underlinedLetter(button.caption()) == letter) {
      button.userClick();
      return;
    }
  }
}

void frmTVRMsgBox::cmdBut_Click(int index) {
  result = buttonResult(index);
  setVisible(false);
}

}  // namespace kov::host
