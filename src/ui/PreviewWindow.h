#pragma once
// The preview's window: a tool window beside the explorer with the combo box
// of the objects that can be shown, the two picture panes and the splitter
// between them, placed where the form lays them out. Each pane keeps its
// picture and has the form paint it again only when the form marked it
// pending or the pane changed size; pointer, wheel and zoom keys go to the
// form's handlers in pane pixels.
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "ui/FormView.h"
#include "ui/SimpleBinders.h"

class QComboBox;

namespace kov::preview {
class frmPreview;
}

namespace kov::ui {

// One picture pane: the picture the form painted last, shown as it is
// until the form asks for another.
class PreviewPane : public QWidget {
  Q_OBJECT
 public:
  PreviewPane(preview::frmPreview& form, int pane, QWidget* parent);

  int pane() const { return pane_; }
  const QPixmap& picture() const { return picture_; }
  // Times the form painted into the picture.
  int paints() const { return paints_; }
  // The form is going away: show the last picture, ask nothing more.
  void release() { form_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Paints into the picture when pending or when the size changed.
  void renderIfNeeded();

  preview::frmPreview* form_;
  int pane_;
  QPixmap picture_;
  int paints_ = 0;
};

class PreviewWindow : public FormView {
  Q_OBJECT
 public:
  PreviewWindow(preview::frmPreview& form, TwipsScale scale);
  ~PreviewWindow() override;

  QComboBox& comboBox() const { return *combo_; }
  PreviewPane& pane(int index) const { return *panes_[static_cast<std::size_t>(index)]; }
  QWidget& splitter() const { return *splitter_; }
  void detach() override;

 private:
  std::vector<std::unique_ptr<ControlBinder>> binders_;
  QComboBox* combo_ = nullptr;
  std::array<PreviewPane*, 2> panes_{};
  QWidget* splitter_ = nullptr;
};

// The window of a form when it is the preview, else nullptr.
std::unique_ptr<FormView> createPreviewWindow(controls::Form& form, TwipsScale scale);

}  // namespace kov::ui
