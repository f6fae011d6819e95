#pragma once
// The small window shown while the explorer rebuilds itself.
#include <string>

#include "controls/Button.h"
#include "controls/Form.h"
#include "controls/Label.h"
#include "controls/PictureBox.h"

namespace kov::host {
class Services;
struct Presentation;
}  // namespace kov::host

namespace kov::dialogs {

class frmSplash : public controls::Form {
 public:
  // Design size in twips.
  static constexpr double kDesignWidth = 6000;
  static constexpr double kDesignHeight = 3900;

  // Only the controls: loading and showing need the explorer's services.
  frmSplash();
  frmSplash(host::Services& services, host::Presentation& presentation);
  ~frmSplash() override;

  controls::PictureBox imgPicture;  // the product bitmap
  controls::Label lblSystemName;    // maker and product name
  controls::Label lblMsg;           // "Loading application..."
  controls::Button cmdOk;           // hidden while used as a splash

  bool loaded() const { return loaded_; }
  // The load event: dialog font and captions, picture at the corner, the
  // system name, centred on the screen, topmost. Nothing when loaded.
  void Load();
  void Unload();

  // Shows the window modelessly (loading it first): lblMsg visible when
  // showMessage, cmdOk hidden.
  void ShowAsSplash(bool showMessage);
  // Replaces the text of lblMsg and repaints it at once.
  void SetMessage(const std::string& text);
  // Lets the desktop paint the window now.
  void Repaint();

 private:
  void setDesign();
  void wireEvents();
  void Form_Resize();
  void Form_QueryUnload(bool& cancel);
  void Form_KeyUp(controls::KeyEvent& event);

  host::Services* services_ = nullptr;
  host::Presentation* presentation_ = nullptr;
  bool loaded_ = false;
};

}  // namespace kov::dialogs
