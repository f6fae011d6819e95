#include "ui/BandsBinder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "ui/ControlSync.h"
#include "ui/Icons.h"

namespace kov::ui {

namespace {

constexpr int kMaxMenuDepth = 8;
// Band flag of a locked band: its toolbars cannot be moved.
constexpr int kBandLocked = 0x100;

Qt::ToolBarArea areaFor(controls::BandDock dock) {
  switch (dock) {
    case controls::BandDock::Bottom: return Qt::BottomToolBarArea;
    case controls::BandDock::Left: return Qt::LeftToolBarArea;
    case controls::BandDock::Right: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
  }
}

}  // namespace

BandsBinder::BandsBinder(controls::Bands& model, QMainWindow& window, TwipsScale scale)
    : QObject(nullptr), model_(model), window_(&window), scale_(scale) {
  model_.setObserver(this);
  rebuild();
}

BandsBinder::~BandsBinder() { detach(); }

void BandsBinder::detach() {
  if (detached_) return;
  detached_ = true;
  forgetActions();
  model_.setObserver(nullptr);
}

controls::Tool* BandsBinder::toolById(int id) const {
  if (detached_) return nullptr;
  for (const auto& band : model_.bands()) {
    for (controls::Tool* tool : band->tools()) {
      if (tool->id() == id) return tool;
    }
  }
  return nullptr;
}

controls::Band* BandsBinder::bandByName(const std::string& name) const {
  return name.empty() || detached_ ? nullptr : model_.band(name);
}

std::vector<QAction*> BandsBinder::actionsFor(const controls::Tool& tool) const {
  std::vector<QAction*> result;
  auto [begin, end] = actions_.equal_range(tool.id());
  for (auto it = begin; it != end; ++it) {
    if (it->second) result.push_back(it->second.data());
  }
  return result;
}

void BandsBinder::applyTool(QAction& action, const controls::Tool& tool) const {
  QString text = QString::fromStdString(tool.caption());
  if (text.isEmpty()) text = QString::fromStdString(tool.name());
  // The shortcut is only shown: the form's key handling runs the command.
  if (!tool.shortcutText().empty()) text += QLatin1Char('\t') + QString::fromStdString(tool.shortcutText());
  action.setText(text);
  action.setToolTip(QString::fromStdString(tool.toolTip().empty() ? tool.caption() : tool.toolTip()));
  action.setIcon(iconForKey(tool.image()));
  action.setEnabled(tool.enabled());
  action.setVisible(tool.visible());
  action.setCheckable(tool.checked());
  action.setChecked(tool.checked());
}

QAction* BandsBinder::makeAction(const controls::Tool& tool, QObject* parent) {
  auto* action = new QAction(parent);
  action->setObjectName(QString::fromStdString(tool.name()));
  if (tool.type() == controls::ToolType::Separator) {
    action->setSeparator(true);
    action->setVisible(tool.visible());
    return action;
  }
  applyTool(*action, tool);
  const int id = tool.id();
  connect(action, &QAction::triggered, this, [this, id] {
    controls::Tool* clicked = toolById(id);
    if (clicked == nullptr) return;
    model_.userClickTool(*clicked);
    // The model owns the check mark: show what it decided.
    if (controls::Tool* after = toolById(id)) toolChanged(*after);
  });
  actions_.emplace(id, QPointer<QAction>(action));
  return action;
}

void BandsBinder::fillMenu(QMenu& menu, const controls::Band& band, int depth) {
  menu.clear();
  menu.setTitle(QString::fromStdString(band.caption()));
  for (controls::Tool* tool : band.tools()) {
    if (tool->type() == controls::ToolType::Separator) {
      if (tool->visible()) menu.addSeparator();
      continue;
    }
    controls::Band* sub = bandByName(tool->subBand());
    if (sub != nullptr && depth < kMaxMenuDepth) {
      QMenu* child = buildMenu(*sub, &menu);
      QString title = QString::fromStdString(tool->caption());
      if (title.isEmpty()) title = QString::fromStdString(tool->name());
      child->setTitle(title);
      QAction* entry = menu.addMenu(child);
      entry->setEnabled(tool->enabled());
      entry->setVisible(tool->visible());
      entry->setIcon(iconForKey(tool->image()));
      continue;
    }
    menu.addAction(makeAction(*tool, &menu));
  }
}

QMenu* BandsBinder::buildMenu(const controls::Band& band, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QString::fromStdString(band.name()));
  const std::string name = band.name();
  fillMenu(*menu, band, 0);
  // Each time the menu drops down the form runs its enabling pass first.
  connect(menu, &QMenu::aboutToShow, this, [this, menu, name] {
    controls::Band* current = bandByName(name);
    if (current == nullptr) return;
    model_.userOpenBand(*current);
    if ((current = bandByName(name)) != nullptr) fillMenu(*menu, *current, 0);
  });
  return menu;
}

void BandsBinder::forgetActions() {
  for (auto& [id, action] : actions_) {
    if (action) action->disconnect(this);
  }
  actions_.clear();
}

void BandsBinder::scheduleRebuild() {
  // Tools may be gone already: no action may reach them before the rebuild.
  forgetActions();
  if (rebuildPending_) return;
  rebuildPending_ = true;
  QTimer::singleShot(0, this, [this] { rebuild(); });
}

void BandsBinder::rebuild() {
  rebuildPending_ = false;
  if (!window_ || detached_) return;
  forgetActions();
  QMenuBar* bar = window_->menuBar();
  bar->clear();
  for (QToolBar* toolBar : toolBars_) {
    window_->removeToolBar(toolBar);
    toolBar->deleteLater();
  }
  toolBars_.clear();

  for (const auto& band : model_.bands()) {
    switch (band->type()) {
      case controls::BandType::MenuBar:
        for (controls::Tool* tool : band->tools()) {
          controls::Band* sub = bandByName(tool->subBand());
          if (sub != nullptr) {
            QMenu* menu = buildMenu(*sub, bar);
            menu->setTitle(QString::fromStdString(tool->caption().empty() ? tool->name() : tool->caption()));
            QAction* entry = bar->addMenu(menu);
            entry->setVisible(tool->visible() && band->visible());
            entry->setEnabled(tool->enabled());
          } else if (tool->type() != controls::ToolType::Separator) {
            bar->addAction(makeAction(*tool, bar));
          }
        }
        break;
      case controls::BandType::Toolbar: {
        auto* toolBar = new QToolBar(QString::fromStdString(band->caption()), window_);
        toolBar->setObjectName(QString::fromStdString(band->name()));
        toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toolBar->setMovable((band->flags() & kBandLocked) == 0);
        for (controls::Tool* tool : band->tools()) {
          if (tool->type() == controls::ToolType::Separator) {
            if (tool->visible()) toolBar->addSeparator();
            continue;
          }
          QAction* action = makeAction(*tool, toolBar);
          if (controls::Band* sub = bandByName(tool->subBand())) action->setMenu(buildMenu(*sub, toolBar));
          toolBar->addAction(action);
        }
        window_->addToolBar(areaFor(band->dock()), toolBar);
        toolBar->setVisible(band->visible());
        toolBars_.push_back(toolBar);
        break;
      }
      default: break;
    }
  }
}

void BandsBinder::controlChanged(const controls::Control& control, controls::ControlChange change) {
  if (!window_) return;
  if (change == controls::ControlChange::Visible) {
    window_->menuBar()->setVisible(control.visible());
    for (QToolBar* toolBar : toolBars_) {
      if (!control.visible()) toolBar->setVisible(false);
    }
  }
}

void BandsBinder::bandAdded(const controls::Band&) { scheduleRebuild(); }
void BandsBinder::bandAboutToBeRemoved(const controls::Band&) { scheduleRebuild(); }
void BandsBinder::bandToolsChanged(const controls::Band&) { scheduleRebuild(); }

void BandsBinder::bandChanged(const controls::Band& band) {
  for (QToolBar* toolBar : toolBars_) {
    if (toolBar->objectName() != QString::fromStdString(band.name())) continue;
    toolBar->setVisible(band.visible());
    toolBar->setMovable((band.flags() & kBandLocked) == 0);
    toolBar->setWindowTitle(QString::fromStdString(band.caption()));
    return;
  }
  if (band.type() == controls::BandType::MenuBar || band.type() == controls::BandType::Toolbar) scheduleRebuild();
}

void BandsBinder::toolChanged(const controls::Tool& tool) {
  for (QAction* action : actionsFor(tool)) {
    if (!action->isSeparator()) applyTool(*action, tool);
  }
  if (tool.type() == controls::ToolType::SubBand && window_) {
    // A menu-bar entry shows its tool's caption and state.
    for (QAction* entry : window_->menuBar()->actions()) {
      if (entry->menu() != nullptr && entry->menu()->objectName() == QString::fromStdString(tool.subBand())) {
        entry->setText(QString::fromStdString(tool.caption()));
        entry->setEnabled(tool.enabled());
        entry->setVisible(tool.visible());
      }
    }
  }
}

void BandsBinder::popupRequested(const controls::Band& band, double x, double y) {
  if (!window_) return;
  if (beforePopup && !beforePopup(band)) return;
  QMenu* menu = buildMenu(band, window_);
  const QPoint at = window_->mapToGlobal(QPoint(scale_.toPixelsX(x), scale_.toPixelsY(y)));
  menu->exec(at);
  menu->deleteLater();
}

void BandsBinder::layoutRequested() {
  if (rebuildPending_) rebuild();
}

}  // namespace kov::ui
