/*
 * Mirrors a controls::Form into a top-level widget and passes the window's events back to the
 * form. attach() installs event filters on the window, the client area and the whole application,
 * becomes the form's observer and applies the form's state. After that, controlChanged() reapplies
 * one property at a time, and eventFilter() turns close, move, resize, window-state, activation,
 * focus and key events into calls on the form. The syncing_ counter marks spans where the view
 * itself is writing, so the echo of that write is not sent back. After detach() both directions
 * stop, and the filter only refuses close events.
 */
#include "ui/FormView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMoveEvent>
#include <QWindowStateChangeEvent>
#include <cmath>

#include "ui/ControlSync.h"
#include "ui/KeyMapping.h"

namespace kov::ui {

namespace {

// Raises the counter for its lifetime and lowers it on every exit path, early returns included. It
// is a depth rather than a flag because guards nest: attach() holds one while applyGeometry()
// takes another.
struct SyncGuard {
  explicit SyncGuard(int& depth) : depth_(depth) { ++depth_; }
  ~SyncGuard() { --depth_; }
  int& depth_;
};

Qt::WindowStates qtStateFor(controls::WindowState state, Qt::WindowStates current) {
  // Only the minimized, maximized and full-screen bits are replaced; other bits such as the active
  // flag survive. For example, Maximized|Active with a Minimized form gives Minimized|Active.
  // Normal and any other form state clear all three bits.
  current &= ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
  switch (state) {
    case controls::WindowState::Minimized: return current | Qt::WindowMinimized;
    case controls::WindowState::Maximized: return current | Qt::WindowMaximized;
    default: return current;
  }
}

controls::WindowState formStateFor(Qt::WindowStates state) {
  if (state & Qt::WindowMinimized) return controls::WindowState::Minimized;
  // Minimized wins when both bits are set, and full screen is reported as Maximized.
  if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) return controls::WindowState::Maximized;
  return controls::WindowState::Normal;
}

}  // namespace

FormView::FormView(controls::Form& form, std::unique_ptr<QWidget> window, TwipsScale scale)
    : form_(form), window_(std::move(window)), clientArea_(window_.get()), scale_(scale) {
  window_->setObjectName(QString::fromStdString(form.name()));
}

// A view deleted without an explicit detach() still unhooks itself from the form and from the
// application filter.
FormView::~FormView() { detach(); }

void FormView::detach() {
  // Repeated calls do nothing. Only what attach() installed is removed: the filters on the window
  // and the client area stay, and the detached branch of eventFilter() handles them.
  if (detached_) return;
  detached_ = true;
  if (attached_) {
    form_.setObserver(nullptr);
    qApp->removeEventFilter(this);
  }
  // Ends a running modal loop so that runModal() can return.
  if (modalLoop_ != nullptr) modalLoop_->quit();
  window_->hide();
}

void FormView::attach() {
  // The application-wide filter lets handleKey() see a key before the focused widget does;
  // handleKey() drops keys from other windows. Pointer and topmost are applied before the window
  // is shown. Geometry and state come before visibility so the window appears in place, and focus
  // comes last.
  if (attached_) return;
  attached_ = true;
  window_->installEventFilter(this);
  if (clientArea_ != window_.get()) clientArea_->installEventFilter(this);
  qApp->installEventFilter(this);
  form_.setObserver(this);
  // The guard spans the whole sequence, so the Move and WindowStateChange events the window sends
  // back are not forwarded to the form.
  SyncGuard guard(syncing_);
  window_->setWindowTitle(QString::fromStdString(form_.caption()));
  // An empty font name keeps the window's own font; fontFor() builds on the current one.
  if (!form_.font().name.empty()) window_->setFont(fontFor(form_.font(), window_->font()));
  window_->setEnabled(form_.enabled());
  applyPointer();
  applyTopmost();
  applyGeometry();
  applyWindowState();
  applyVisible();
  applyFocus();
}

// The map is keyed by the control's address, and registering a control again replaces its widget.
void FormView::registerControl(const controls::Control& control, QWidget& widget) { widgets_[&control] = &widget; }

QWidget* FormView::widgetFor(const controls::Control& control) const {
  auto it = widgets_.find(&control);
  // The QPointer reads as null once the widget is destroyed, so a deleted widget is treated as
  // unregistered.
  return it == widgets_.end() ? nullptr : it->second.data();
}

// ---- form to window ----

void FormView::applyGeometry() {
  SyncGuard guard(syncing_);
  // The position is always applied; a zero or negative width or height leaves only the size
  // untouched.
  window_->move(scale_.toPixelsX(form_.left()), scale_.toPixelsY(form_.top()));
  if (form_.width() <= 0 || form_.height() <= 0) return;
  const QSize client(scale_.toPixelsX(form_.width()), scale_.toPixelsY(form_.height()));
  QSize chrome(0, 0);
  if (clientArea_ != window_.get()) {
    // Menus, toolbars and the like around the client area.
    if (window_->layout() != nullptr) window_->layout()->activate();
    // The chrome is the window size minus the client size. With a 400x330 window around a 400x300
    // client, chrome is 0x30, so a 400x300 form client resizes the window to 400x330. A negative
    // difference, from a layout not yet settled, counts as none.
    chrome = window_->size() - clientArea_->size();
    if (chrome.width() < 0 || chrome.height() < 0) chrome = QSize(0, 0);
  }
  window_->resize(client + chrome);
  // The window may not take that size (its minimum size, the screen): the
  // form hears the size it got, also when the window kept its old one. The
  // guard keeps the form from asking again.
  if (window_->isVisible() && !window_->isMinimized() && !detached_) {
    const QSize real = clientArea_->size();
    if (real != QSize(scale_.toPixelsX(form_.width()), scale_.toPixelsY(form_.height()))) clientSizeChanged();
  }
}

void FormView::setClientMinimumSize(double widthTwips, double heightTwips) {
  // Rounded up: the pixels must hold at least that many twips.
  const auto pixels = [](double twips, double perPixel) {
    // Example: 1000 twips at 15 twips per pixel is 66.67, giving 67 pixels. The 1e-9 keeps an
    // exact 1500/15 from becoming 101 through rounding error. A scale of zero or less falls back
    // to 15.
    return static_cast<int>(std::ceil(twips / (perPixel > 0 ? perPixel : 15.0) - 1e-9));
  };
  const QSize minimum(pixels(widthTwips, scale_.x), pixels(heightTwips, scale_.y));
  // An unchanged minimum returns early and skips the layout pass.
  if (clientArea_->minimumSize() == minimum) return;
  clientArea_->setMinimumSize(minimum);
  // The window takes the new minimum at once, not at the next layout pass.
  if (window_->layout() != nullptr) window_->layout()->activate();
}

void FormView::applyVisible() {
  if (form_.visible()) {
    // A window that is already shown is not raised again on every Visible change.
    if (!window_->isVisible()) {
      window_->show();
      raiseWindow(*window_);
    }
  } else {
    window_->hide();
    // Hiding also ends a modal loop, which is how runModal() returns when the form is hidden.
    if (modalLoop_ != nullptr) modalLoop_->quit();
  }
}

void FormView::applyWindowState() {
  SyncGuard guard(syncing_);
  // The wanted state is built from the current one and set only when it differs, so no needless
  // state-change event is raised.
  const Qt::WindowStates wanted = qtStateFor(form_.windowState(), window_->windowState());
  if (wanted != window_->windowState()) window_->setWindowState(wanted);
}

void FormView::applyTopmost() {
  const bool onTop = window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  // Returning early avoids the hide and show that a flag change causes when nothing changes.
  if (onTop == form_.topmost()) return;
  // Visibility is read before the flags change, because the change hides the window.
  const bool shown = window_->isVisible();
  window_->setWindowFlag(Qt::WindowStaysOnTopHint, form_.topmost());
  // Changing the flags hides a window; show it again where it was.
  if (shown) window_->show();
}

void FormView::applyFocus() {
  const controls::Control* focused = form_.focusedControl();
  // Nothing happens when no control has focus or its widget is not registered.
  if (focused == nullptr) return;
  if (QWidget* widget = widgetFor(*focused)) widget->setFocus(Qt::OtherFocusReason);
}

void FormView::applyPointer() {
  // Default unsets the cursor, so the window falls back to its inherited pointer.
  if (form_.mousePointer() == controls::MousePointer::Default)
    window_->unsetCursor();
  else
    window_->setCursor(cursorFor(form_.mousePointer()));
}

void FormView::controlChanged(const controls::Control&, controls::ControlChange change) {
  // The control argument is not used; each case reads the form's current value. Geometry and
  // WindowState are skipped while syncing_ is non-zero, when the change comes from the view
  // forwarding a move, resize or state change, so the window is not pushed back to what it just
  // reported.
  switch (change) {
    case controls::ControlChange::Caption: window_->setWindowTitle(QString::fromStdString(form_.caption())); break;
    case controls::ControlChange::Font:
      if (!form_.font().name.empty()) window_->setFont(fontFor(form_.font(), window_->font()));
      break;
    case controls::ControlChange::Enabled: window_->setEnabled(form_.enabled()); break;
    case controls::ControlChange::Visible: applyVisible(); break;
    case controls::ControlChange::Geometry:
      if (syncing_ == 0) applyGeometry();
      break;
    case controls::ControlChange::MousePointer: applyPointer(); break;
    case controls::ControlChange::WindowState:
      if (syncing_ == 0) applyWindowState();
      break;
    case controls::ControlChange::Topmost: applyTopmost(); break;
    case controls::ControlChange::Focus: applyFocus(); break;
    default: break;
  }
}

// ---- window to form ----

bool FormView::requestClose() {
  if (detached_) return false;
  // userRequestClose() may unload the form and delete this view, so the QPointer is checked before
  // any member is touched.
  QPointer<FormView> alive(this);
  const bool allowed = form_.userRequestClose();
  if (!alive || detached_) return false;
  // The window is hidden through the form, not directly. The return value is whether the form
  // ended hidden, which can also be true after a refused close.
  if (allowed) form_.setVisible(false);
  return !form_.visible();
}

void FormView::runModal() {
  const bool shown = window_->isVisible();
  // Qt applies a change of modality only to a hidden window, so a shown window is hidden first and
  // shown again below.
  if (shown) window_->hide();
  window_->setWindowModality(Qt::ApplicationModal);
  // Making the form visible reaches applyVisible() through the observer. If it is already visible,
  // applyVisible() is called directly to show the window again.
  if (!form_.visible())
    form_.setVisible(true);
  else
    applyVisible();
  QPointer<FormView> alive(this);
  QEventLoop loop;
  // The loop lives on this stack frame; modalLoop_ lets applyVisible() and detach() quit it.
  modalLoop_ = &loop;
  // The loop is skipped when the form did not end up visible.
  if (form_.visible()) loop.exec(QEventLoop::DialogExec);
  // The view may be deleted while the loop runs; then no member may be touched.
  if (!alive) return;
  modalLoop_ = nullptr;
  if (detached_) return;
  window_->setWindowModality(Qt::NonModal);
}

void FormView::clientSizeChanged() {
  // Derived views arrange their parts before the form hears the new size, and finish after it.
  // detached_ is checked after each call because the form's handlers may unload it.
  clientResized();
  if (detached_) return;
  const QSize size = clientArea_->size();
  form_.userResize(scale_.toTwipsX(size.width()), scale_.toTwipsY(size.height()));
  if (!detached_) clientArranged();
}

bool FormView::firstReceiver(QObject* watched) const {
  // A key goes to the focus widget first and then up to its parents; the form
  // sees it once, at its first receiver.
  QWidget* focus = QApplication::focusWidget();
  // With no focus widget in this window, the window itself counts as the first receiver.
  if (focus != nullptr && (focus == window_.get() || window_->isAncestorOf(focus))) return watched == focus;
  return watched == window_.get();
}

// The editor of a tree node's or list item's label (a child of the view's
// viewport) keeps its keys: Delete, Ctrl+A, Enter and the rest edit the text.
static bool isLabelEditor(const QWidget& widget) {
  // This is true only when the parent is exactly the viewport of an item view.
  const QWidget* viewport = widget.parentWidget();
  const auto* view = viewport != nullptr ? qobject_cast<const QAbstractItemView*>(viewport->parentWidget()) : nullptr;
  return view != nullptr && view->viewport() == viewport;
}

bool FormView::handleKey(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // The application filter also sees keys of other windows; those, and repeats on parent widgets,
  // pass untouched.
  if (widget == nullptr || widget->window() != window_.get() || !firstReceiver(watched)) return false;
  if (isLabelEditor(*widget)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const int code = formKeyCode(key->key());
  // A key without a form code never reaches the form. Only its press is offered to keyNotTaken(),
  // and its release passes.
  if (code == 0) return event->type() == QEvent::KeyPress && keyNotTaken(*key);
  const int shift = formShiftState(key->modifiers());
  // A zero result means the form swallowed the key, so the event is filtered out.
  if (event->type() == QEvent::KeyRelease) return form_.userKeyUp(code, shift) == 0;
  if (form_.userKeyDown(code, shift) == 0) return true;
  // The form may have unloaded during userKeyDown().
  return !detached_ && keyNotTaken(*key);
}

bool FormView::eventFilter(QObject* watched, QEvent* event) {
  if (detached_) {
    // A detached window only refuses to close by itself.
    if (watched == window_.get() && event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    return false;
  }
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) return handleKey(watched, event);
  if (type == QEvent::FocusIn) {
    // The form follows the keyboard focus: commands act on the focused control,
    // also when the focus is in a widget a control's view is made of.
    for (QObject* object = watched; object != nullptr && object != window_.get(); object = object->parent()) {
      for (const auto& [control, widget] : widgets_) {
        if (widget == object) {
          // The map holds const pointers, while userFocus() takes a mutable control.
          form_.userFocus(const_cast<controls::Control&>(*control));
          return false;
        }
      }
    }
    return false;
  }
  if (watched == clientArea_ && type == QEvent::Resize) {
    clientSizeChanged();
    return false;
  }
  // The remaining cases concern only the window itself.
  if (watched != window_.get()) return false;
  switch (type) {
    case QEvent::Close:
      // The close is always refused here; the window closes only when the form hides it.
      event->ignore();
      requestClose();
      return true;
    case QEvent::Move:
      // Moves made by the view itself, or while the window is hidden, are not forwarded.
      if (syncing_ == 0 && window_->isVisible()) {
        SyncGuard guard(syncing_);
        const QPoint pos = window_->pos();
        // The width and height are passed through unchanged, so only the position moves.
        form_.move(scale_.toTwipsX(pos.x()), scale_.toTwipsY(pos.y()), form_.width(), form_.height());
      }
      return false;
    case QEvent::WindowStateChange:
      if (syncing_ == 0) {
        SyncGuard guard(syncing_);
        const controls::WindowState state = formStateFor(window_->windowState());
        // Only an actual change is forwarded.
        if (state != form_.windowState()) form_.userChangeWindowState(state);
      }
      return false;
    case QEvent::ActivationChange:
      // ActivationChange fires on both gaining and losing activation; only gaining is forwarded.
      if (window_->isActiveWindow()) form_.userActivate();
      return false;
    default: return false;
  }
}

}  // namespace kov::ui
