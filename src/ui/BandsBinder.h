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

namespace kov::qtui {

class BandsBinder : public QObject, public ui::BandsObserver {
  Q_OBJECT
 public:
  BandsBinder(ui::Bands& model, QMainWindow& window, TwipsScale scale);
  ~BandsBinder() override;

  // Asked before a popup band is shown at a point of the window; returning
  // false shows nothing (used where no one can answer a menu).
  std::function<bool(const ui::Band& band)> beforePopup;

  // The menu of a band, built from the model (the caller owns it).
  QMenu* buildMenu(const ui::Band& band, QWidget* parent);
  // The actions currently showing a tool.
  std::vector<QAction*> actionsFor(const ui::Tool& tool) const;
  const std::vector<QToolBar*>& toolBars() const { return toolBars_; }
  // Stops mirroring and forwarding at once; the binder may be deleted later.
  void detach();

  void controlChanged(const ui::Control& control, ui::ControlChange change) override;
  void bandAdded(const ui::Band& band) override;
  void bandAboutToBeRemoved(const ui::Band& band) override;
  void bandChanged(const ui::Band& band) override;
  void bandToolsChanged(const ui::Band& band) override;
  void toolChanged(const ui::Tool& tool) override;
  void popupRequested(const ui::Band& band, double x, double y) override;
  void layoutRequested() override;

 private:
  QAction* makeAction(const ui::Tool& tool, QObject* parent);
  void fillMenu(QMenu& menu, const ui::Band& band, int depth);
  void applyTool(QAction& action, const ui::Tool& tool) const;
  ui::Tool* toolById(int id) const;
  ui::Band* bandByName(const std::string& name) const;
  void scheduleRebuild();
  void rebuild();
  void forgetActions();

  ui::Bands& model_;
  QPointer<QMainWindow> window_;
  TwipsScale scale_;
  std::multimap<int, QPointer<QAction>> actions_;  // tool id -> its actions
  std::vector<QToolBar*> toolBars_;
  bool rebuildPending_ = false;
  bool detached_ = false;
};

}  // namespace kov::qtui
