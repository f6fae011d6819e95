#pragma once
// The suite's four-button message box: Yes, No, Yes To All, Cancel.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/Button.h"
#include "controls/Form.h"
#include "controls/Label.h"
#include "controls/PictureBox.h"

namespace kov::host {

class Services;
struct Presentation;

class frmTVRMsgBox : public controls::Form {
 public:
  // Design sizes in twips; the label and the box grow for long prompts.
  static constexpr double kDesignWidth = 5790;
  static constexpr double kDesignHeight = 2040;
  static constexpr double kPromptWidth = 4800;
  static constexpr double kPromptHeight = 480;
  static constexpr double kButtonTop = 1320;

  // Only the controls: showing needs the explorer's services.
  frmTVRMsgBox();
  frmTVRMsgBox(Services& services, const Presentation& presentation);
  ~frmTVRMsgBox() override;

  std::array<controls::Button, 4> cmdBut;  // 0 "&Yes" 6, 1 "&No" 7, 2 "Yes &To All" 8, 3 "Cancel" 2
  controls::Label lblPrompt;
  controls::PictureBox imgIcon;  // icon from the flags (16 stop, 32 question, 48 exclamation, 64 information)

  // Flags of the box being shown (icon in flags & 0xF0).
  int32_t flags = 0;
  // The pressed button: 6, 7, 8, or 2 (also when the box is closed without one).
  int result = 2;
  // Indexes of cmdBut in tab order; the first one has the focus and answers Enter.
  std::vector<int> tabOrder{0, 1, 2, 3};

  // Shows the box modally and returns the pressed button.
  int ShowMe(const std::string& prompt, int32_t flags, const std::string& title);
  void ShowMe(const std::string& prompt, int32_t flags, const std::string& title, int& result);

  bool loaded() const { return loaded_; }
  void Load();
  void Unload();

  // A character typed in the box, as Alt plus that character: presses the
  // button whose caption underlines it.
  void userKeyPress(int ascii);

  // The result each button gives.
  static int buttonResult(int index);

 private:
  void setDesign();
  void growForPrompt(const std::string& prompt);
  void setTabOrder(int32_t flags);
  void cmdBut_Click(int index);

  Services* services_ = nullptr;
  const Presentation* presentation_ = nullptr;
  bool loaded_ = false;
};

}  // namespace kov::host
