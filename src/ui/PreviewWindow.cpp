#include "ui/PreviewWindow.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>
#include <cmath>

#include "preview/frmPreview.h"
#include "ui/KeyMapping.h"
#include "ui/PainterSurface.h"

namespace kov::ui {

namespace {

constexpr int kKeyPlus = 43;
constexpr int kKeyMinus = 45;
// One notch of a common mouse wheel.
constexpr int kWheelNotch = 120;

struct SyncGuard {
  explicit SyncGuard(int& depth) : depth_(depth) { ++depth_; }
  ~SyncGuard() { --depth_; }
  int& depth_;
};

// cboSyms as a QComboBox: choosing an entry is the user's click on it.
class ComboBinder : public ControlBinder {
 public:
  ComboBinder(controls::ComboBox& model, QComboBox& widget, TwipsScale scale)
      : ControlBinder(model, widget, scale, true), model_(model), combo_(widget) {
    QObject::connect(&combo_, &QComboBox::activated, this, [this](int index) {
      if (syncing_ == 0 && !detached()) model_.userSelect(index);
    });
    applyAll();
  }

 protected:
  void changed(controls::ControlChange change) override {
    SyncGuard guard(syncing_);
    if (change == controls::ControlChange::Content) {
      combo_.clear();
      for (const std::string& entry : model_.entries()) combo_.addItem(QString::fromStdString(entry));
    }
    if (change == controls::ControlChange::Content || change == controls::ControlChange::Selection) {
      if (combo_.currentIndex() != model_.listIndex()) combo_.setCurrentIndex(model_.listIndex());
    }
  }

 private:
  controls::ComboBox& model_;
  QComboBox& combo_;
  int syncing_ = 0;
};

// A pane: placed by its picture box, repainted when the form asks; the
// pointer, the wheel and the zoom keys reach the form in pane pixels.
class PaneBinder : public ControlBinder {
 public:
  PaneBinder(preview::frmPreview& form, int pane, PreviewPane& widget, TwipsScale scale)
      : ControlBinder(form.ViewPicture[static_cast<std::size_t>(pane)], widget, scale, true),
        form_(form),
        pane_(pane),
        widget_(widget) {
    applyAll();
  }

  void detach() override {
    if (detached()) return;
    widget_.release();
    ControlBinder::detach();
  }

 protected:
  void changed(controls::ControlChange change) override {
    if (change == controls::ControlChange::Content || change == controls::ControlChange::Geometry) widget_.update();
  }

  bool keyPressed(QKeyEvent& event) override {
    const int code = zoomKey(event);
    if (code == 0) return false;
    controls::KeyEvent key{code, formShiftState(event.modifiers())};
    form_.ViewPicture_KeyDown(pane_, key);
    return key.keyCode == 0;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &widget_ && !detached()) {
      switch (event->type()) {
        case QEvent::Enter:
          // The pane under the pointer takes the keys.
          widget_.setFocus(Qt::MouseFocusReason);
          break;
        case QEvent::MouseMove: {
          const QPointF at = static_cast<QMouseEvent*>(event)->position();
          form_.ViewPicture_MouseMove(pane_, static_cast<int32_t>(std::lround(at.x())),
                                      static_cast<int32_t>(std::lround(at.y())));
          break;
        }
        case QEvent::Wheel: {
          auto* wheel = static_cast<QWheelEvent*>(event);
          // Fine-grained wheels and touchpads add up to whole notches.
          wheelRest_ += wheel->angleDelta().y();
          const int steps = wheelRest_ / kWheelNotch;
          wheelRest_ -= steps * kWheelNotch;
          if (steps != 0) {
            const QPointF at = wheel->position();
            form_.ViewPicture_Wheel(pane_, steps, static_cast<int32_t>(std::lround(at.x())),
                                    static_cast<int32_t>(std::lround(at.y())));
          }
          event->accept();
          return true;
        }
        default: break;
      }
    }
    return ControlBinder::eventFilter(watched, event);
  }

 private:
  // '+' (also on the '=' key and the keypad), '-' and Home as the form's key codes.
  static int zoomKey(const QKeyEvent& event) {
    switch (event.key()) {
      case Qt::Key_Plus:
      case Qt::Key_Equal: return kKeyPlus;
      case Qt::Key_Minus: return kKeyMinus;
      case Qt::Key_Home: return controls::kKeyHome;
      default: return 0;
    }
  }

  preview::frmPreview& form_;
  int pane_;
  PreviewPane& widget_;
  int wheelRest_ = 0;
};

// The splitter bar: dragged with the left button it lands where it is
// dropped; the right button's release puts it back to the middle (the form).
class SplitterBinder : public ControlBinder {
 public:
  SplitterBinder(preview::frmPreview& form, QWidget& widget, TwipsScale scale)
      : ControlBinder(form.imgSplitterHoriz, widget, scale, true), form_(form), bar_(widget) {
    applyAll();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &bar_ && !detached()) {
      const QEvent::Type type = event->type();
      if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return ControlBinder::eventFilter(watched, event);
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        grab_ = mouse->position().y();
        dragging_ = true;
        return true;
      }
      if (type == QEvent::MouseMove && dragging_) {
        // The bar follows the pointer; the panes follow at the drop.
        bar_.move(bar_.x(), static_cast<int>(std::lround(dropY(*mouse))));
        return true;
      }
      if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        form_.MoveSplitter(scale().toTwipsY(static_cast<int>(std::lround(dropY(*mouse)))));
        return true;
      }
    }
    return ControlBinder::eventFilter(watched, event);
  }

 private:
  // The bar's top for the pointer, in the window: the bar itself moves while dragged.
  double dropY(const QMouseEvent& mouse) const {
    const QWidget* parent = bar_.parentWidget();
    const double y =
        parent != nullptr ? parent->mapFromGlobal(mouse.globalPosition()).y() : bar_.mapToParent(mouse.position()).y();
    return y - grab_;
  }

  preview::frmPreview& form_;
  QWidget& bar_;
  double grab_ = 0;
  bool dragging_ = false;
};

std::unique_ptr<QWidget> toolWindow() {
  // A tool window: it belongs beside the explorer, not in the task bar. It
  // appears when an item is clicked: the keys stay with the explorer's list.
  auto window = std::make_unique<QWidget>(nullptr, Qt::Tool);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  return window;
}

}  // namespace

// ---- PreviewPane ----

PreviewPane::PreviewPane(preview::frmPreview& form, int pane, QWidget* parent)
    : QWidget(parent), form_(&form), pane_(pane) {
  setObjectName(QStringLiteral("ViewPicture"));
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The picture covers every pixel: Qt need not clear behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewPane::renderIfNeeded() {
  if (form_ == nullptr || !form_->loaded() || width() <= 0 || height() <= 0) return;
  const qreal ratio = devicePixelRatioF();
  const QSize pixels(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)));
  const bool resized = picture_.size() != pixels;
  if (!resized && !form_->repaintPending(pane_)) return;
  if (resized) {
    picture_ = QPixmap(pixels);
    picture_.setDevicePixelRatio(ratio);
  }
  PainterSurface surface(picture_);
  if (form_->PaintPane(pane_, surface, resized)) ++paints_;
}

void PreviewPane::paintEvent(QPaintEvent*) {
  renderIfNeeded();
  QPainter painter(this);
  if (picture_.isNull()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  painter.drawPixmap(0, 0, picture_);
}

// ---- PreviewWindow ----

PreviewWindow::PreviewWindow(preview::frmPreview& form, TwipsScale scale) : FormView(form, toolWindow(), scale) {
  QWidget& area = window();
  combo_ = new QComboBox(&area);
  combo_->setObjectName(QString::fromStdString(form.cboSyms.name()));
  binders_.push_back(std::make_unique<ComboBinder>(form.cboSyms, *combo_, scale));
  registerControl(form.cboSyms, *combo_);
  for (int index = 0; index < 2; ++index) {
    auto* pane = new PreviewPane(form, index, &area);
    panes_[static_cast<std::size_t>(index)] = pane;
    binders_.push_back(std::make_unique<PaneBinder>(form, index, *pane, scale));
    registerControl(form.ViewPicture[static_cast<std::size_t>(index)], *pane);
  }
  splitter_ = new QWidget(&area);
  splitter_->setObjectName(QString::fromStdString(form.imgSplitterHoriz.name()));
  splitter_->setCursor(Qt::SplitVCursor);
  // A thin dark bar between the dark panes, not a light gap.
  QPalette bar = splitter_->palette();
  bar.setColor(QPalette::Window, QColor(0x3a, 0x3f, 0x4b));
  splitter_->setPalette(bar);
  splitter_->setAutoFillBackground(true);
  binders_.push_back(std::make_unique<SplitterBinder>(form, *splitter_, scale));
  registerControl(form.imgSplitterHoriz, *splitter_);
  attach();
}

PreviewWindow::~PreviewWindow() { PreviewWindow::detach(); }

void PreviewWindow::detach() {
  for (const auto& binder : binders_) binder->detach();
  FormView::detach();
}

std::unique_ptr<FormView> createPreviewWindow(controls::Form& form, TwipsScale scale) {
  auto* preview = dynamic_cast<preview::frmPreview*>(&form);
  if (preview == nullptr) return nullptr;
  return std::make_unique<PreviewWindow>(*preview, scale);
}

}  // namespace kov::ui
