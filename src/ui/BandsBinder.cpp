/*
 * Mirrors a Bands model into a QMainWindow: rebuild turns the menu-bar band into QMenuBar entries
 * and each toolbar band into a QToolBar, and popup bands become QMenus that are refilled from the
 * model each time they open, after the model's band-open event. Each tool entry is a QAction
 * recorded in actions_ under its tool id, and a click looks the tool up again by id before calling
 * userClickTool. Model notifications either patch shown actions in place (toolChanged,
 * bandChanged) or schedule one deferred rebuild. The standard keys are separate window actions,
 * kept in step by syncShortcuts. detach, also run by the destructor, stops every callback and
 * lookup.
 */
#include "ui/BandsBinder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <set>

#include "controls/TextNoCase.h"
#include "ui/ControlSync.h"
#include "ui/Icons.h"

namespace kov::ui {

namespace {

constexpr int kMaxMenuDepth = 8;
// Band flag of a locked band; on the menu bar's band it locks every toolbar.
constexpr int kBandLocked = 0x100;

// Pairs a tool name, matched without regard to case, with the fixed key combination its window
// action gets.
struct StandardKey {
  const char* tool;
  QKeyCombination key;
};

// The keys a user expects of these commands, whatever the model's tool
// carries as its own shortcut text.
constexpr StandardKey kStandardKeys[] = {
    {"mnuCut", Qt::CTRL | Qt::Key_X},           {"mnuCopy", Qt::CTRL | Qt::Key_C},
    {"mnuPaste", Qt::CTRL | Qt::Key_V},         {"mnuDelete", QKeyCombination(Qt::Key_Delete)},
    {"mnuRename", QKeyCombination(Qt::Key_F2)}, {"mnuRefresh", QKeyCombination(Qt::Key_F5)},
    {"mnuSelectAll", Qt::CTRL | Qt::Key_A},     {"mnuHelpTopics", QKeyCombination(Qt::Key_F1)},
};

// Top, Floating and any other dock value fall back to the top toolbar area.
Qt::ToolBarArea areaFor(controls::BandDock dock) {
  switch (dock) {
    case controls::BandDock::Bottom: return Qt::BottomToolBarArea;
    case controls::BandDock::Left: return Qt::LeftToolBarArea;
    case controls::BandDock::Right: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
  }
}

// A tool without a caption shows its name instead.
QString captionOf(const controls::Tool& tool) {
  return QString::fromStdString(tool.caption().empty() ? tool.name() : tool.caption());
}

// "Cu&t" as a toolbar button or tooltip shows it: "Cut" ("&&" is one "&").
QString withoutMnemonic(const QString& caption) {
  QString plain;
  plain.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&')) {
      // A lone "&" at the very end is dropped rather than copied.
      if (i + 1 >= caption.size()) break;
      // Skips the "&" and copies the character after it, so "&&" yields one "&" and "Cu&t" yields
      // "Cut".
      ++i;
    }
    plain += caption[i];
  }
  return plain;
}

// The key text a menu entry shows beside the caption.
QString keyTextOf(const controls::Tool& tool) {
  // The tool's own shortcut text wins; otherwise the standard key of its name in the platform's
  // native spelling, which is empty for a name without one.
  if (!tool.shortcutText().empty()) return QString::fromStdString(tool.shortcutText());
  return BandsBinder::standardShortcut(tool.name()).toString(QKeySequence::NativeText);
}

}  // namespace

// Observes the model before the first build, so any band change after it schedules a rebuild.
BandsBinder::BandsBinder(controls::Bands& model, QMainWindow& window, TwipsScale scale)
    : QObject(nullptr), model_(model), window_(&window), scale_(scale) {
  // The bands are the model's: the window's own toolbar menu would hide them
  // behind its back.
  window.setContextMenuPolicy(Qt::PreventContextMenu);
  model_.setObserver(this);
  rebuild();
}

BandsBinder::~BandsBinder() { detach(); }

// Linear scan of kStandardKeys without regard to case: "MNUCOPY" gives Ctrl+C, and an unlisted
// name gives an empty sequence.
QKeySequence BandsBinder::standardShortcut(const std::string& toolName) {
  for (const StandardKey& key : kStandardKeys) {
    if (controls::equalsNoCase(toolName, key.tool)) return QKeySequence(key.key);
  }
  return {};
}

// Safe to call twice. Once detached_ is set, toolById and bandByName return nullptr, so the
// lambdas of any surviving action do nothing.
void BandsBinder::detach() {
  if (detached_) return;
  detached_ = true;
  forgetActions();
  // The window may be inside one of these actions' signals: they stay, dead.
  for (auto& [name, action] : shortcuts_) {
    if (!action) continue;
    action->setEnabled(false);
    action->disconnect(this);
  }
  // Forgetting the entries lets no later syncShortcuts reuse or delete these disabled actions.
  shortcuts_.clear();
  model_.setObserver(nullptr);
}

// Searches every band, so a tool is found wherever it sits now; after detach nothing is found and
// late clicks are dropped.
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
  // A tool without a sub-band has an empty name here and gets nullptr without asking the model.
  return name.empty() || detached_ ? nullptr : model_.band(name);
}

std::vector<QAction*> BandsBinder::actionsFor(const controls::Tool& tool) const {
  std::vector<QAction*> result;
  // One tool can be shown by several actions, such as a toolbar button and a menu entry; entries
  // whose action was already deleted are skipped.
  auto [begin, end] = actions_.equal_range(tool.id());
  for (auto it = begin; it != end; ++it) {
    if (it->second) result.push_back(it->second.data());
  }
  return result;
}

QAction* BandsBinder::shortcutAction(const std::string& toolName) const {
  for (const auto& [name, action] : shortcuts_) {
    if (controls::equalsNoCase(name, toolName)) return action.data();
  }
  return nullptr;
}

QPoint BandsBinder::popupPosition(double x, double y) const {
  if (!window_) return {};
  // The form's coordinates start at its client area, below the menu bar and toolbars.
  const QWidget* origin = window_->centralWidget() != nullptr ? window_->centralWidget() : window_.data();
  // Each axis is scaled on its own, then the pixel point is mapped from the central widget (or the
  // window) to the screen.
  return origin->mapToGlobal(QPoint(scale_.toPixelsX(x), scale_.toPixelsY(y)));
}

// The menu text carries caption, a tab and the key text; icon text and tooltip drop the mnemonic.
// For caption "Cu&t" with the standard key the tooltip reads "Cut (" plus the native key text plus
// ")".
void BandsBinder::applyTool(QAction& action, const controls::Tool& tool) const {
  const QString caption = captionOf(tool);
  const QString keys = keyTextOf(tool);
  // The key is only shown here: the window's shortcut action runs it.
  action.setText(keys.isEmpty() ? caption : caption + QLatin1Char('\t') + keys);
  action.setIconText(withoutMnemonic(caption));
  QString tip = tool.toolTip().empty() ? withoutMnemonic(caption) : QString::fromStdString(tool.toolTip());
  if (!keys.isEmpty()) tip += QStringLiteral(" (") + keys + QLatin1Char(')');
  action.setToolTip(tip);
  action.setIcon(iconForTool(tool.name(), tool.image()));
  action.setEnabled(tool.enabled());
  action.setVisible(tool.visible());
  // The action is checkable only while its tool is checked, so an unchecked tool shows as a plain
  // entry rather than an empty check box.
  action.setCheckable(tool.checked());
  action.setChecked(tool.checked());
}

// Separators get no click handler and are not recorded in actions_, so toolChanged never updates
// them.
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
  // The lambda holds the id, not the tool pointer, so a tool deleted meanwhile is simply not
  // found.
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
  // Sub-menus of the last filling go with their entries.
  for (QMenu* old : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
  // QMenu::clear deletes the actions the menu owns and shows nowhere else, so their QPointer
  // entries in actions_ turn null and actionsFor skips them.
  menu.clear();
  menu.setTitle(QString::fromStdString(band.caption()));
  for (controls::Tool* tool : band.tools()) {
    if (tool->type() == controls::ToolType::Separator) {
      if (tool->visible()) menu.addSeparator();
      continue;
    }
    controls::Band* sub = bandByName(tool->subBand());
    // An entry with a sub-band becomes a sub-menu whose action carries the tool's caption, state
    // and icon itself; it is not in actions_ and has no click handler.
    if (sub != nullptr && depth < kMaxMenuDepth) {
      QMenu* child = buildMenu(*sub, &menu);
      child->setTitle(captionOf(*tool));
      QAction* entry = menu.addMenu(child);
      entry->setObjectName(QString::fromStdString(tool->name()));
      entry->setEnabled(tool->enabled());
      entry->setVisible(tool->visible());
      entry->setIcon(iconForTool(tool->name(), tool->image()));
      continue;
    }
    // Parenting to the menu ties the action's lifetime to this filling.
    menu.addAction(makeAction(*tool, &menu));
  }
}

QMenu* BandsBinder::buildMenu(const controls::Band& band, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QString::fromStdString(band.name()));
  // The lambda keeps the band's name rather than its address, so a band removed since is not
  // touched.
  const std::string name = band.name();
  fillMenu(*menu, band, 0);
  // Each time the menu drops down the form runs its enabling pass first.
  connect(menu, &QMenu::aboutToShow, this, [this, menu, name] {
    controls::Band* current = bandByName(name);
    if (current == nullptr) return;
    // The open event may change or remove the band, so it is looked up again before the menu is
    // refilled.
    model_.userOpenBand(*current);
    if ((current = bandByName(name)) != nullptr) fillMenu(*menu, *current, 0);
  });
  return menu;
}

// Disconnects the binder from every recorded action and forgets them; the actions themselves are
// not deleted here.
void BandsBinder::forgetActions() {
  for (auto& [id, action] : actions_) {
    if (action) action->disconnect(this);
  }
  actions_.clear();
}

void BandsBinder::scheduleRebuild() {
  // Actions keep working until then: they find their tools by id, and a
  // tool that is gone is never found again (ids are not reused).
  if (rebuildPending_ || detached_) return;
  rebuildPending_ = true;
  QTimer::singleShot(0, this, [this] { rebuild(); });
}

bool BandsBinder::toolBarLocked(const controls::Band& band) const {
  // A band is locked by its own flag, or by the flag of any menu-bar band.
  if ((band.flags() & kBandLocked) != 0) return true;
  for (const auto& other : model_.bands()) {
    if (other->type() == controls::BandType::MenuBar && (other->flags() & kBandLocked) != 0) return true;
  }
  return false;
}

void BandsBinder::applyToolBarState() {
  if (!window_) return;
  const bool controlShown = model_.visible();
  for (QToolBar* toolBar : toolBars_) {
    // Toolbars find their bands by object name; the whole control's visibility gates each toolbar
    // and the menu bar.
    const controls::Band* band = bandByName(toolBar->objectName().toStdString());
    if (band == nullptr) continue;
    toolBar->setWindowTitle(QString::fromStdString(band->caption()));
    toolBar->setMovable(!toolBarLocked(*band));
    toolBar->setVisible(controlShown && band->visible());
  }
  window_->menuBar()->setVisible(controlShown);
}

void BandsBinder::rebuild() {
  // Cleared first, so a model change made during this rebuild schedules another one.
  rebuildPending_ = false;
  if (!window_ || detached_) return;
  QMenuBar* bar = window_->menuBar();
  // The last build's actions go with it; those of an open popup stay.
  std::set<const QObject*> previous(toolBars_.begin(), toolBars_.end());
  previous.insert(bar);
  for (auto it = actions_.begin(); it != actions_.end();) {
    QAction* action = it->second.data();
    bool gone = action == nullptr;
    for (const QObject* owner = gone ? nullptr : action->parent(); owner != nullptr && !gone; owner = owner->parent())
      gone = previous.count(owner) != 0;
    if (gone && action != nullptr) {
      action->disconnect(this);
      // Only actions parented straight to the bar are deleted here; toolbar actions go with their
      // toolbar below.
      if (action->parent() == bar) action->deleteLater();
    }
    // Null entries are erased too.
    it = gone ? actions_.erase(it) : std::next(it);
  }
  bar->clear();
  for (const QPointer<QMenu>& menu : barMenus_) {
    if (menu) menu->deleteLater();
  }
  barMenus_.clear();
  for (QToolBar* toolBar : toolBars_) {
    window_->removeToolBar(toolBar);
    toolBar->deleteLater();
  }
  toolBars_.clear();
  // Refilled below with the type each shown band has now, which bandChanged compares against.
  shownBands_.clear();

  for (const auto& band : model_.bands()) {
    switch (band->type()) {
      case controls::BandType::MenuBar:
        // The menu bar shows only tools that open a sub-band, as drop-down menus, and
        // non-separator tools as plain actions; separators are left out.
        shownBands_[band.get()] = band->type();
        for (controls::Tool* tool : band->tools()) {
          controls::Band* sub = bandByName(tool->subBand());
          if (sub != nullptr) {
            QMenu* menu = buildMenu(*sub, bar);
            barMenus_.emplace_back(menu);
            menu->setTitle(captionOf(*tool));
            QAction* entry = bar->addMenu(menu);
            entry->setObjectName(QString::fromStdString(tool->name()));
            // A menu-bar entry is visible only while both its tool and the band are visible.
            entry->setVisible(tool->visible() && band->visible());
            entry->setEnabled(tool->enabled());
          } else if (tool->type() != controls::ToolType::Separator) {
            bar->addAction(makeAction(*tool, bar));
          }
        }
        break;
      case controls::BandType::Toolbar: {
        shownBands_[band.get()] = band->type();
        auto* toolBar = new QToolBar(QString::fromStdString(band->caption()), window_);
        toolBar->setObjectName(QString::fromStdString(band->name()));
        // Icons with the caption as tooltip; a tool without an icon shows its text.
        toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        for (controls::Tool* tool : band->tools()) {
          if (tool->type() == controls::ToolType::Separator) {
            if (tool->visible()) toolBar->addSeparator();
            continue;
          }
          QAction* action = makeAction(*tool, toolBar);
          // A toolbar tool with a sub-band keeps its click action and also gets a drop-down menu.
          if (controls::Band* sub = bandByName(tool->subBand())) action->setMenu(buildMenu(*sub, toolBar));
          toolBar->addAction(action);
        }
        window_->addToolBar(areaFor(band->dock()), toolBar);
        toolBars_.push_back(toolBar);
        break;
      }
      default: break;
    }
  }
  // Visibility and locking are applied only after all toolbars exist, then the shortcut actions
  // follow the new set of tools.
  applyToolBarState();
  syncShortcuts();
}

// Creates a window action for each standard key whose tool the model has, and deletes those whose
// tool is gone; live actions that are still wanted are left untouched.
void BandsBinder::syncShortcuts() {
  if (!window_) return;
  for (const StandardKey& key : kStandardKeys) {
    const std::string name = key.tool;
    const bool wanted = model_.tool(name) != nullptr;
    auto it = shortcuts_.find(name);
    // Also recreates an entry whose action was deleted elsewhere.
    if (wanted && (it == shortcuts_.end() || !it->second)) {
      auto* action = new QAction(window_);
      action->setObjectName(QString::fromStdString(name));
      action->setShortcut(QKeySequence(key.key));
      // WindowShortcut makes the key work whichever widget of the window has focus.
      action->setShortcutContext(Qt::WindowShortcut);
      // A held key runs its command once.
      action->setAutoRepeat(false);
      window_->addAction(action);
      // Holds the name, so the tool is looked up when the key is pressed.
      connect(action, &QAction::triggered, this, [this, name] { runShortcut(name); });
      shortcuts_[name] = action;
    } else if (!wanted && it != shortcuts_.end()) {
      if (it->second) it->second->deleteLater();
      shortcuts_.erase(it);
    }
  }
}

// Returns the first band, in breadth-first order below the menu-bar bands, that holds this very
// tool object. seen keeps a band from being queued twice, so cycles of sub-bands end; a tool
// placed directly on the menu bar gives nullptr.
controls::Band* BandsBinder::menuBandOf(const controls::Tool& tool) const {
  // Breadth first from the menu bar: the nearest menu that holds the tool.
  std::vector<controls::Band*> queue;
  std::set<const controls::Band*> seen;
  const auto enqueueSubBands = [&](const controls::Band& band) {
    for (const controls::Tool* entry : band.tools()) {
      controls::Band* sub = bandByName(entry->subBand());
      if (sub != nullptr && seen.insert(sub).second) queue.push_back(sub);
    }
  };
  for (const auto& band : model_.bands()) {
    if (band->type() == controls::BandType::MenuBar) enqueueSubBands(*band);
  }
  for (std::size_t i = 0; i < queue.size(); ++i) {
    controls::Band* band = queue[i];
    for (const controls::Tool* entry : band->tools()) {
      if (entry == &tool) return band;
    }
    enqueueSubBands(*band);
  }
  return nullptr;
}

void BandsBinder::runShortcut(const std::string& toolName) {
  // With acceptsKeys unset every key runs.
  if (detached_ || (acceptsKeys && !acceptsKeys())) return;
  controls::Tool* tool = model_.tool(toolName);
  if (tool == nullptr) return;
  // The key chooses the entry of its menu: the menu's enabling pass decides
  // first, as when the menu drops down.
  if (controls::Band* menu = menuBandOf(*tool)) {
    model_.userOpenBand(*menu);
    // The open event may detach the binder or remove the tool, so the tool is fetched again by
    // name.
    if (detached_ || (tool = model_.tool(toolName)) == nullptr) return;
  }
  model_.userClickTool(*tool);
}

void BandsBinder::controlChanged(const controls::Control&, controls::ControlChange change) {
  // Only visibility changes of the whole control matter here.
  if (change == controls::ControlChange::Visible && !detached_) applyToolBarState();
}

void BandsBinder::bandAdded(const controls::Band&) { scheduleRebuild(); }

void BandsBinder::bandAboutToBeRemoved(const controls::Band& band) {
  // Forgotten before the band is destroyed, so a later band at the same address is not taken for
  // it.
  shownBands_.erase(&band);
  scheduleRebuild();
}

void BandsBinder::bandToolsChanged(const controls::Band&) { scheduleRebuild(); }

void BandsBinder::bandChanged(const controls::Band& band) {
  if (detached_ || !window_) return;
  const bool shownAsBar = band.type() == controls::BandType::MenuBar || band.type() == controls::BandType::Toolbar;
  auto it = shownBands_.find(&band);
  // Rebuild when a band not shown here now has a bar type, or a shown band's type changed, such as
  // a popup band turned into a toolbar.
  if (it == shownBands_.end() ? shownAsBar : it->second != band.type()) {
    scheduleRebuild();
    return;
  }
  if (it == shownBands_.end()) return;  // a popup: filled when it opens
  if (band.type() == controls::BandType::MenuBar) {
    // Menu-bar entries are matched to tools by the object name set at build time.
    for (QAction* entry : window_->menuBar()->actions()) {
      const controls::Tool* tool = band.tool(entry->objectName().toStdString());
      if (tool != nullptr) entry->setVisible(tool->visible() && band.visible());
    }
  } else {
    for (QToolBar* toolBar : toolBars_) {
      // A toolbar is moved only when its dock names another area; a floating dock leaves it where
      // it is.
      if (toolBar->objectName() == QString::fromStdString(band.name()) &&
          window_->toolBarArea(toolBar) != areaFor(band.dock()) && band.dock() != controls::BandDock::Floating)
        window_->addToolBar(areaFor(band.dock()), toolBar);
    }
  }
  applyToolBarState();
}

void BandsBinder::toolChanged(const controls::Tool& tool) {
  // Updates every action showing the tool; sub-menu entries on the menu bar are not in actions_
  // and are matched below by their menu's object name, which is the band name.
  for (QAction* action : actionsFor(tool)) {
    if (!action->isSeparator()) applyTool(*action, tool);
  }
  if (tool.type() == controls::ToolType::SubBand && window_ && !detached_) {
    // A menu-bar entry shows its tool's caption and state.
    for (QAction* entry : window_->menuBar()->actions()) {
      if (entry->menu() != nullptr && entry->menu()->objectName() == QString::fromStdString(tool.subBand())) {
        entry->setText(captionOf(tool));
        entry->setEnabled(tool.enabled());
        const controls::Band* bar = nullptr;
        // The menu-bar band is taken from shownBands_; without one, only the tool's visibility
        // counts.
        for (const auto& [band, type] : shownBands_) {
          if (type == controls::BandType::MenuBar) bar = band;
        }
        entry->setVisible(tool.visible() && (bar == nullptr || bar->visible()));
      }
    }
  }
}

void BandsBinder::popupRequested(const controls::Band& band, double x, double y) {
  if (!window_ || detached_) return;
  // A popup refused by beforePopup is neither built nor shown.
  if (beforePopup && !beforePopup(band)) return;
  // Bands added or removed just before (the symbol-group menus) are shown
  // first: a rebuild while the menu is open would not touch it anyway.
  if (rebuildPending_) rebuild();
  // exec runs a nested event loop; the QPointer tells whether the menu still exists afterwards
  // before it is deleted.
  QPointer<QMenu> menu = buildMenu(band, window_);
  menu->exec(popupPosition(x, y));
  if (menu) menu->deleteLater();
}

void BandsBinder::layoutRequested() {
  // Applies a pending rebuild now instead of waiting for the timer; the timer's later call then
  // finds nothing to do twice only if another change came in.
  if (rebuildPending_) rebuild();
}

}  // namespace kov::ui
