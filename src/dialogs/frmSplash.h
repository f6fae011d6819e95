#pragma once
// The small window shown while the explorer rebuilds itself.
#include <string>

#include "controls/Button.h"
#include "controls/Form.h"
#include "controls/Label.h"
#include "controls/PictureBox.h"

namespace kov {

class Services;
struct Presentation;

class frmSplash : public ui::Form {
 public:
  // Design size in twips.
  static constexpr double kDesignWidth = 6000;
  static constexpr double kDesignHeight = 3900;

  // Only the controls: loading and showing need the explorer's services.
  frmSplash();
  frmSplash(Services& services, Presentation& presentation);
  ~frmSplash() override;

  ui::PictureBox imgPicture;   // the product bitmap
  ui::Label lblSystemName;     // maker and product name
  ui::Label lblMsg;            // "Loading application..."
  ui::Button cmdOk;            // hidden while used as a splash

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
  void Form_KeyUp(ui::KeyEvent& event);

  Services* services_ = nullptr;
  Presentation* presentation_ = nullptr;
  bool loaded_ = false;
};

}  // namespace kov
