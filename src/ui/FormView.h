#pragma once
// The base of every form's window: mirrors a controls::Form (caption, placement in
// twips, visibility, window state, topmost, pointer, focus) into a top-level
// widget and forwards the window's events to the form: close requests, size
// changes in twips, window state, activation, and every key typed anywhere in
// the window before its controls see it (the form's key preview).
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "controls/Form.h"
#include "ui/Twips.h"

namespace kov::ui {

class FormView : public QObject, public controls::ControlObserver {
  Q_OBJECT
 public:
  // The window belongs to the view. Derived views build their widgets, then
  // call attach().
  FormView(controls::Form& form, std::unique_ptr<QWidget> window, TwipsScale scale);
  ~FormView() override;
  FormView(const FormView&) = delete;
  FormView& operator=(const FormView&) = delete;

  controls::Form& form() const { return form_; }
  QWidget& window() const { return *window_; }
  QWidget& clientArea() const { return *clientArea_; }
  const TwipsScale& scale() const { return scale_; }

  // The user closes the window: the form decides; an accepted close hides it.
  // The view may be gone afterwards (the form unloaded): returns false then too.
  virtual bool requestClose();
  // Stops mirroring the form and forwarding to it at once (the form is being
  // unloaded) and hides the window; the view itself may be deleted later.
  virtual void detach();
  bool detached() const { return detached_; }
  // Shows the window modally and returns when the form is hidden again.
  void runModal();
  bool inModalLoop() const { return modalLoop_ != nullptr; }

  // The widget that shows a control of the form, for focus changes.
  void registerControl(const controls::Control& control, QWidget& widget);
  QWidget* widgetFor(const controls::Control& control) const;

  void controlChanged(const controls::Control& control, controls::ControlChange change) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The part of the window whose size the form's width and height measure
  // (the window itself unless set).
  void setClientArea(QWidget& area) { clientArea_ = &area; }
  // The client area got a new size: before the form hears of it (derived views
  // place auto-aligned parts) and after the form handled it.
  virtual void clientResized() {}
  virtual void clientArranged() {}
  // A key the form did not swallow, typed in the window; true when handled.
  virtual bool keyNotTaken(QKeyEvent& /*event*/) { return false; }
  // Starts mirroring: installs the event filters and applies the form's state.
  void attach();
  // The smallest client area the form allows (twips): the window itself keeps
  // to it, so that neither the user nor the window manager makes it smaller.
  void setClientMinimumSize(double widthTwips, double heightTwips);

 private:
  void applyGeometry();
  void applyVisible();
  void applyWindowState();
  void applyTopmost();
  void applyFocus();
  void applyPointer();
  bool handleKey(QObject* watched, QEvent* event);
  // The client area has a new size: the form hears it in twips.
  void clientSizeChanged();
  bool firstReceiver(QObject* watched) const;

  controls::Form& form_;
  std::unique_ptr<QWidget> window_;
  QWidget* clientArea_;
  TwipsScale scale_;
  std::map<const controls::Control*, QPointer<QWidget>> widgets_;
  QEventLoop* modalLoop_ = nullptr;
  int syncing_ = 0;
  bool attached_ = false;
  bool detached_ = false;
};

}  // namespace kov::ui
