#pragma once
// Mirrors the menu and toolbar control into a main window: the menu-bar band
// as the QMenuBar, toolbar bands as QToolBars, popup bands as QMenus built
// fresh from the model whenever they open. Every entry is a QAction that
// remembers its tool by id; a click goes to the model's userClickTool.
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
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

  // The menu of a band, built from the model (the caller owns it).
  QMenu* buildMenu(const controls::Band& band, QWidget* parent);
  // The actions currently showing a tool.
  std::vector<QAction*> actionsFor(const controls::Tool& tool) const;
  const std::vector<QToolBar*>& toolBars() const { return toolBars_; }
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

  controls::Bands& model_;
  QPointer<QMainWindow> window_;
  TwipsScale scale_;
  std::multimap<int, QPointer<QAction>> actions_;  // tool id -> its actions
  std::vector<QToolBar*> toolBars_;
  bool rebuildPending_ = false;
  bool detached_ = false;
};

}  // namespace kov::ui
