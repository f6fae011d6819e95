#pragma once
// Mirrors the menu and toolbar control into a main window: the menu-bar band
// as the QMenuBar, toolbar bands as QToolBars, popup bands as QMenus filled
// fresh from the model whenever they open, after the model's band-open event
// (so that what its enabling pass decided is what shows). Every entry is a
// QAction that remembers its tool by id; a click goes to the model's
// userClickTool. The standard keys (Ctrl+X, Del, F2 ...) click their tools by
// name, as the toolbar control's own accelerators.
#include <QKeySequence>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controls/Bands.h"
#include "ui/Twips.h"

class QAction;
class QMenu;
class QToolBar;

namespace kov::ui {

class BandsBinder : public QObject, public controls::BandsObserver {
  Q_OBJECT
 public:
  BandsBinder(controls::Bands& model, QMainWindow& window, TwipsScale scale);
  ~BandsBinder() override;

  // Asked before a popup band is shown at a point of the window; returning
  // false shows nothing (used where no one can answer a menu).
  std::function<bool(const controls::Band& band)> beforePopup;
  // Asked before a shortcut key runs its tool; false drops the key (the
  // form ignores keys while the explorer is busy). Unset: keys always run.
  std::function<bool()> acceptsKeys;

  // The standard key of a tool name (empty for a tool without one).
  static QKeySequence standardShortcut(const std::string& toolName);

  // The menu of a band, built from the model (the caller owns it).
  QMenu* buildMenu(const controls::Band& band, QWidget* parent);
  // The actions currently showing a tool.
  std::vector<QAction*> actionsFor(const controls::Tool& tool) const;
  const std::vector<QToolBar*>& toolBars() const { return toolBars_; }
  // The window's action that carries a tool's standard key; nullptr while
  // the model has no tool of that name.
  QAction* shortcutAction(const std::string& toolName) const;
  // The screen point of a point of the form (twips of its client area).
  QPoint popupPosition(double x, double y) const;
  // Stops mirroring and forwarding at once; the binder may be deleted later.
  void detach();

  void controlChanged(const controls::Control& control, controls::ControlChange change) override;
  void bandAdded(const controls::Band& band) override;
  void bandAboutToBeRemoved(const controls::Band& band) override;
  void bandChanged(const controls::Band& band) override;
  void bandToolsChanged(const controls::Band& band) override;
  void toolChanged(const controls::Tool& tool) override;
  void popupRequested(const controls::Band& band, double x, double y) override;
  void layoutRequested() override;

 private:
  QAction* makeAction(const controls::Tool& tool, QObject* parent);
  void fillMenu(QMenu& menu, const controls::Band& band, int depth);
  void applyTool(QAction& action, const controls::Tool& tool) const;
  controls::Tool* toolById(int id) const;
  controls::Band* bandByName(const std::string& name) const;
  void scheduleRebuild();
  void rebuild();
  void forgetActions();
  // Toolbars are locked while the menu bar's band has the lock flag.
  bool toolBarLocked(const controls::Band& band) const;
  void applyToolBarState();
  // One window action per standard key whose tool the model has.
  void syncShortcuts();
  void runShortcut(const std::string& toolName);
  // The drop-down menu (reached from the menu bar) that holds the tool.
  controls::Band* menuBandOf(const controls::Tool& tool) const;

  controls::Bands& model_;
  QPointer<QMainWindow> window_;
  TwipsScale scale_;
  std::multimap<int, QPointer<QAction>> actions_;  // tool id -> its actions
  std::vector<QToolBar*> toolBars_;
  std::vector<QPointer<QMenu>> barMenus_;
  // The bands shown as the menu bar or a toolbar, with the type they had.
  std::map<const controls::Band*, controls::BandType> shownBands_;
  std::map<std::string, QPointer<QAction>> shortcuts_;  // by tool name
  bool rebuildPending_ = false;
  bool detached_ = false;
};

}  // namespace kov::ui
