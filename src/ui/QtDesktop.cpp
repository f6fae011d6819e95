/*
 * Serves the host's desktop requests through Qt: message boxes, the folder dialog, the clipboard,
 * the busy pointer, screen measures, locale, fonts, help and the symbol viewer. It also keeps one
 * window view per loaded form in views_. formLoaded builds a view through createView and stores
 * it, viewFor finds it, and formUnloaded detaches it and has Qt delete it later. The busy cursor
 * state in pointer_ and the help window in help_ are shared between calls and cleaned up by the
 * destructor.
 */
#include "ui/QtDesktop.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include "dialogs/frmSplash.h"
#include "explorer/frmLibexplr.h"
#include "host/frmTVRMsgBox.h"
#include "ui/BandsBinder.h"
#include "ui/ControlSync.h"
#include "ui/ExplorerWindow.h"
#include "ui/FormWindows.h"
#include "ui/HelpWindow.h"
#include "ui/Icons.h"
#include "ui/LocaleMapping.h"
#include "ui/OptionsWindow.h"
#include "ui/PreviewWindow.h"
#include "ui/SearchSeqWindow.h"
#include "ui/SymbolViewerWindow.h"

namespace kov::ui {

namespace {

QScreen* mainScreen() { return QGuiApplication::primaryScreen(); }

// For example, QRect(10, 20, 100, 50) becomes {10, 20, 110, 70}.
host::PixelRect pixelRect(const QRect& rect) {
  // Right and bottom lie just outside the area, as the platform counts them.
  return host::PixelRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// A hidden active window is not used as the parent; with no parent the dialog opens as its own
// top-level window.
QWidget* dialogParent() {
  QWidget* active = QApplication::activeWindow();
  return active != nullptr && active->isVisible() ? active : nullptr;
}

// order holds the buttons by position, so the default-button index taken from the flags can pick
// one; unused slots hold NoButton; escape is the button Escape answers with.
struct BoxButtons {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton order[3];
  QMessageBox::StandardButton escape;
};

// The button sets of the low bits of the flags, in the platform's order.
BoxButtons boxButtons(int32_t flags) {
  using B = QMessageBox;
  // Values 0, 6 and 7 all fall to the default and give a box with OK alone.
  switch (flags & 0x7) {
    case 1: return {B::Ok | B::Cancel, {B::Ok, B::Cancel, B::NoButton}, B::Cancel};
    case 2: return {B::Abort | B::Retry | B::Ignore, {B::Abort, B::Retry, B::Ignore}, B::Abort};
    case 3: return {B::Yes | B::No | B::Cancel, {B::Yes, B::No, B::Cancel}, B::Cancel};
    case 4: return {B::Yes | B::No, {B::Yes, B::No, B::NoButton}, B::No};
    case 5: return {B::Retry | B::Cancel, {B::Retry, B::Cancel, B::NoButton}, B::Cancel};
    default: return {B::Ok, {B::Ok, B::NoButton, B::NoButton}, B::Ok};
  }
}

QMessageBox::Icon boxIcon(int32_t flags) {
  // For example, flags 0x34 give 0x30, which is 48, so a Warning icon, while the low bits 4 give
  // Yes and No.
  switch (flags & 0x70) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

QtDesktop::QtDesktop() { ensureResources(); }

QtDesktop::~QtDesktop() {
  // setScreenPointer holds exactly one override cursor while the pointer is the hourglass, so one
  // restore removes it.
  if (pointer_ == controls::MousePointer::Hourglass) QApplication::restoreOverrideCursor();
  // Each view lets go of its form before the map destroys it.
  for (auto& [form, view] : views_) view->detach();
  views_.clear();
}

// Any button not listed here maps to 2, the same result as Cancel.
int QtDesktop::standardResultForButton(int qtStandardButton) {
  switch (qtStandardButton) {
    case QMessageBox::Ok: return 1;
    case QMessageBox::Cancel: return 2;
    case QMessageBox::Abort: return 3;
    case QMessageBox::Retry: return 4;
    case QMessageBox::Ignore: return 5;
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    default: return 2;
  }
}

int QtDesktop::messageBox(const std::string& prompt, int32_t flags, const std::string& title) {
  const BoxButtons set = boxButtons(flags);
  QMessageBox box(boxIcon(flags), QString::fromStdString(title), QString::fromStdString(prompt), set.buttons,
                  dialogParent());
  // Bits 8 and 9 choose the default by position. For example, flags 0x104 give index 1, so No in a
  // Yes/No box. Index 3 is clamped to 2, and an empty slot falls back to the first button: flags
  // 0x200 on an OK-only box give OK.
  const int defaultIndex = (flags & 0x300) >> 8;
  QMessageBox::StandardButton preferred = set.order[std::min(defaultIndex, 2)];
  if (preferred == QMessageBox::NoButton) preferred = set.order[0];
  box.setDefaultButton(preferred);
  box.setEscapeButton(set.escape);
  // Without this bit the box keeps QMessageBox's own modality.
  if (flags & 0x1000) box.setWindowModality(Qt::ApplicationModal);
  return standardResultForButton(box.exec());
}

bool QtDesktop::question(const std::string& text, const std::string& title) {
  return QMessageBox::question(dialogParent(), QString::fromStdString(title), QString::fromStdString(text),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// A form that was never loaded gets its view built here, so a modal form needs no earlier
// formLoaded.
void QtDesktop::showModal(controls::Form& form) {
  FormView* view = viewFor(form);
  if (view == nullptr) {
    formLoaded(form);
    view = viewFor(form);
  }
  if (view != nullptr) view->runModal();
}

std::string QtDesktop::browseForFolder(const std::string& prompt) {
  // Over the explorer window, which asks for the library folder.
  QWidget* parent = explorerWindow();
  if (parent == nullptr) parent = dialogParent();
  QFileDialog dialog(parent, QString::fromStdString(prompt));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  // A cancelled dialog, or one with nothing selected, gives an empty string.
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
}

// Only a visible explorer window counts; otherwise the dialog falls back to the active window.
QWidget* QtDesktop::explorerWindow() const {
  for (const auto& [form, view] : views_) {
    if (dynamic_cast<const explorer::frmLibexplr*>(form) != nullptr && view->window().isVisible())
      return &view->window();
  }
  return nullptr;
}

std::string QtDesktop::clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

void QtDesktop::setClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void QtDesktop::clearClipboard() { QGuiApplication::clipboard()->clear(); }

// Only a change into or out of the hourglass pushes or pops the override cursor. Repeated
// hourglass calls therefore never stack cursors that a single restore could not undo.
void QtDesktop::setScreenPointer(controls::MousePointer pointer) {
  const bool busyBefore = pointer_ == controls::MousePointer::Hourglass;
  const bool busyAfter = pointer == controls::MousePointer::Hourglass;
  pointer_ = pointer;
  if (busyAfter && !busyBefore) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  if (!busyAfter && busyBefore) QApplication::restoreOverrideCursor();
}

void QtDesktop::processEvents() { QCoreApplication::processEvents(); }

host::PixelRect QtDesktop::workArea() const {
  QScreen* screen = mainScreen();
  // With no screen, a 1024 by 768 area at the origin is reported.
  return screen != nullptr ? pixelRect(screen->availableGeometry()) : host::PixelRect{0, 0, 1024, 768};
}

host::PixelRect QtDesktop::screen() const {
  QScreen* screen = mainScreen();
  return screen != nullptr ? pixelRect(screen->geometry()) : host::PixelRect{0, 0, 1024, 768};
}

double QtDesktop::twipsPerPixelX() const {
  QScreen* screen = mainScreen();
  // 96 dots per inch stands in when there is no screen.
  return twipsPerPixelForDpi(screen != nullptr ? screen->logicalDotsPerInchX() : 96.0);
}

double QtDesktop::twipsPerPixelY() const {
  QScreen* screen = mainScreen();
  return twipsPerPixelForDpi(screen != nullptr ? screen->logicalDotsPerInchY() : 96.0);
}

double QtDesktop::pixelsPerMillimetre() const {
  QScreen* screen = mainScreen();
  if (screen == nullptr) return 96.0 / 25.4;
  // The logical DPI stands in when the screen reports no believable size.
  const double physical = screen->physicalDotsPerInch();
  // For example, a reported 96 dpi gives 96 / 25.4, about 3.78 pixels per millimetre. A reported
  // 20 dpi is ignored, and the logical DPI is used instead.
  const double dpi = physical >= 40.0 && physical <= 1200.0 ? physical : screen->logicalDotsPerInch();
  return (dpi > 0 ? dpi : 96.0) / 25.4;
}

uint32_t QtDesktop::systemLocale() const { return languageIdentifier(QLocale::system()); }

int QtDesktop::defaultCharset() const { return localeCharset(QLocale::system()); }

bool QtDesktop::fontInstalled(const std::string& face) const {
  if (face.empty()) return false;
  const QString wanted = QString::fromStdString(face);
  // Qt resolves an unknown family to some other font, so a face counts as installed only when the
  // resolved family matches the name, ignoring case.
  return QFontInfo(QFont(wanted)).family().compare(wanted, Qt::CaseInsensitive) == 0;
}

std::string QtDesktop::iconTitleFontFace() const { return QFontInfo(QApplication::font()).family().toStdString(); }

void QtDesktop::activateWindow(const std::string& caption) {
  const QString title = QString::fromStdString(caption);
  // Only the first visible top-level window whose title matches exactly is raised; with no match
  // nothing happens.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle() == title) {
      raiseWindow(*widget, true);
      return;
    }
  }
}

std::unique_ptr<FormView> QtDesktop::createView(controls::Form& form) {
  const TwipsScale twips = scale();
  // Band popups on the explorer open when no popupFilter is set, or when it returns true for the
  // band.
  if (auto* explorer = dynamic_cast<explorer::frmLibexplr*>(&form)) {
    auto view = std::make_unique<ExplorerWindow>(*explorer, twips);
    view->bands().beforePopup = [this](const controls::Band& band) { return !popupFilter || popupFilter(band); };
    return view;
  }
  if (auto* splash = dynamic_cast<dialogs::frmSplash*>(&form)) return std::make_unique<SplashWindow>(*splash, twips);
  if (auto* box = dynamic_cast<host::frmTVRMsgBox*>(&form)) return std::make_unique<MessageBoxWindow>(*box, twips);
  // Each of these factories returns nullptr for a form of another type, so the chain falls through
  // to the generic window.
  if (auto options = createOptionsWindow(form, twips)) return options;
  if (auto searchSeq = createSearchSeqWindow(form, twips)) return searchSeq;
  if (auto preview = createPreviewWindow(form, twips)) return preview;
  return std::make_unique<GenericFormWindow>(form, twips);
}

void QtDesktop::formLoaded(controls::Form& form) {
  // Loading a form twice keeps its first view.
  if (views_.count(&form) != 0) return;
  views_[&form] = createView(form);
}

void QtDesktop::formUnloaded(controls::Form& form) {
  auto it = views_.find(&form);
  if (it == views_.end()) return;
  std::unique_ptr<FormView> view = std::move(it->second);
  views_.erase(it);
  // The form may be unloading from inside one of the window's own events:
  // the view lets go of the form now and goes away once that event is done.
  view->detach();
  // Ownership passes to Qt's deferred deletion; destroying the unique_ptr here would delete the
  // window inside its own event.
  view.release()->deleteLater();
}

FormView* QtDesktop::viewFor(const controls::Form& form) const {
  auto it = views_.find(&form);
  return it == views_.end() ? nullptr : it->second.get();
}

HelpWindow* QtDesktop::helpWindow() const { return help_.get(); }

int32_t QtDesktop::showHelpTopic(const std::string& helpFile, int32_t topic) {
  // The help window is created on the first topic asked for; the result is 1 when the topic was
  // shown, else 0.
  if (!help_) help_ = std::make_unique<HelpWindow>();
  return help_->showTopic(helpFile, topic) ? 1 : 0;
}

void QtDesktop::helpCommand(const std::string& helpFile, const std::string& command) {
  // Commands are ignored unless the open help window shows the same help file.
  if (help_ && help_->helpFile() == helpFile) help_->runCommand(command);
}

void QtDesktop::quitHelp(const std::string& helpFile) {
  // Quitting only hides the window, and only for the help file it shows; the window is kept for
  // later topics.
  if (help_ && help_->helpFile() == helpFile) help_->hide();
}

std::unique_ptr<host::SymbolViewer> QtDesktop::createSymbolViewer() { return std::make_unique<SymbolViewerWindow>(); }

}  // namespace kov::ui
