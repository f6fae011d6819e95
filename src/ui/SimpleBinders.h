#pragma once
// Binders of the small controls: status bar, text box, command button, label
// and picture box. Each mirrors its model into one widget and forwards the
// user's mouse, keys and edits to the model's user... methods.
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>
#include <vector>

#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/PictureBox.h"
#include "controls/StatusBar.h"
#include "controls/TextBox.h"
#include "ui/Twips.h"

namespace kov::ui {

// Common part: the shared control state, mouse and key events.
class ControlBinder : public QObject, public controls::ControlObserver {
  Q_OBJECT
 public:
  ControlBinder(controls::Control& control, QWidget& widget, TwipsScale scale, bool placeByModel);
  ~ControlBinder() override;

  controls::Control& control() const { return control_; }
  QWidget* widget() const { return widget_.data(); }
  const TwipsScale& scale() const { return scale_; }
  // Stops mirroring and forwarding at once; the binder may be deleted later.
  virtual void detach();
  bool detached() const { return detached_; }

  void controlChanged(const controls::Control& control, controls::ControlChange change) override;

 protected:
  // What the derived binder shows beyond the common state.
  virtual void changed(controls::ControlChange /*change*/) {}
  // A key the model did not swallow; true when the binder handled it.
  virtual bool keyPressed(QKeyEvent& /*event*/) { return false; }
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Applies the common state and the derived state once.
  void applyAll();

 private:
  controls::Control& control_;
  QPointer<QWidget> widget_;
  TwipsScale scale_;
  bool placeByModel_;
  bool detached_ = false;
};

// Panels by key: one label per panel; a panel of width -1 takes the free room.
class StatusBarBinder : public ControlBinder {
  Q_OBJECT
 public:
  StatusBarBinder(controls::StatusBar& model, QStatusBar& widget, TwipsScale scale, bool placeByModel = false);
  // The label of a panel (nullptr for an unknown key).
  QLabel* panelLabel(const std::string& key) const;

 protected:
  void changed(controls::ControlChange change) override;

 private:
  void rebuild();
  controls::StatusBar& model_;
  QStatusBar& bar_;
  std::vector<std::string> keys_;
  std::vector<QLabel*> labels_;
};

class TextBoxBinder : public ControlBinder {
  Q_OBJECT
 public:
  TextBoxBinder(controls::TextBox& model, QLineEdit& widget, TwipsScale scale, bool placeByModel = false);

 protected:
  void changed(controls::ControlChange change) override;
  bool keyPressed(QKeyEvent& event) override;

 private:
  void showText();
  void showSelection();
  controls::TextBox& model_;
  QLineEdit& edit_;
  int syncing_ = 0;
};

class ButtonBinder : public ControlBinder {
  Q_OBJECT
 public:
  ButtonBinder(controls::Button& model, QPushButton& widget, TwipsScale scale, bool placeByModel = false);

 protected:
  void changed(controls::ControlChange change) override;

 private:
  controls::Button& model_;
  QPushButton& button_;
};

class LabelBinder : public ControlBinder {
  Q_OBJECT
 public:
  LabelBinder(controls::Label& model, QLabel& widget, TwipsScale scale, bool placeByModel = false);

 protected:
  void changed(controls::ControlChange change) override;

 private:
  controls::Label& model_;
  QLabel& label_;
};

// The drawing surface of a picture box: shows an optional picture and lets the
// form paint; size changes go to the model in twips.
class PictureWidget : public QWidget {
  Q_OBJECT
 public:
  explicit PictureWidget(QWidget* parent = nullptr);
  void setPicture(const QPixmap& picture);
  const QPixmap& picture() const { return picture_; }
  void setModel(controls::PictureBox* model, TwipsScale scale);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPixmap picture_;
  controls::PictureBox* model_ = nullptr;
  TwipsScale scale_;
};

class PictureBoxBinder : public ControlBinder {
  Q_OBJECT
 public:
  PictureBoxBinder(controls::PictureBox& model, PictureWidget& widget, TwipsScale scale, bool placeByModel = false);
  void detach() override;

 protected:
  void changed(controls::ControlChange change) override;

 private:
  PictureWidget& picture_;
};

}  // namespace kov::ui
