/*
 * Keeps the menu and toolbar model. The control owns every tool through tools_, bands hold plain
 * pointers to them, and shared_ lists the control's named tools that any band may place. A band's
 * own tools and copies are also owned by the control but tracked in the band's ownTools_, so
 * removing them from the band, or removing the band, deletes them. Each state change that differs
 * from the current value is reported once to the observer set by setObserver, not once per band.
 * The category, help id and tag setters report nothing.
 */
#include "controls/Bands.h"

#include <algorithm>

#include "controls/TextNoCase.h"

namespace kov::controls {

// ---- Tool ----

void Tool::changed() {
  // Called by each notifying setter after the field has changed; with no observer the change is
  // silent.
  if (owner_.bandsObserver_ != nullptr) owner_.bandsObserver_->toolChanged(*this);
}

void Tool::setCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  changed();
}

void Tool::setToolTip(std::string toolTip) {
  if (toolTip == toolTip_) return;
  toolTip_ = std::move(toolTip);
  changed();
}

void Tool::setShortcutText(std::string text) {
  if (text == shortcutText_) return;
  shortcutText_ = std::move(text);
  changed();
}

void Tool::setImage(std::string image) {
  if (image == image_) return;
  image_ = std::move(image);
  changed();
}

void Tool::setType(ToolType type) {
  if (type == type_) return;
  type_ = type;
  changed();
}

void Tool::setSubBand(std::string bandName) {
  // A name makes the tool a sub-band tool. An empty name turns a sub-band tool back into a button
  // but leaves other types, so a combo box stays a combo box.
  const ToolType type = bandName.empty() ? (type_ == ToolType::SubBand ? ToolType::Button : type_) : ToolType::SubBand;
  if (bandName == subBand_ && type == type_) return;
  subBand_ = std::move(bandName);
  type_ = type;
  changed();
}

void Tool::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  changed();
}

void Tool::setChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  changed();
}

void Tool::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  changed();
}

// ---- Band ----

Tool* Band::tool(std::string_view name) const {
  // First match in band order, compared without case.
  auto it = std::find_if(tools_.begin(), tools_.end(), [name](const Tool* t) { return equalsNoCase(t->name(), name); });
  return it == tools_.end() ? nullptr : *it;
}

void Band::changed() {
  if (owner_.bandsObserver_ != nullptr) owner_.bandsObserver_->bandChanged(*this);
}

void Band::toolsChanged() {
  if (owner_.bandsObserver_ != nullptr) owner_.bandsObserver_->bandToolsChanged(*this);
}

void Band::setCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  changed();
}

void Band::setType(BandType type) {
  if (type == type_) return;
  type_ = type;
  changed();
}

void Band::setFlags(int flags) {
  if (flags == flags_) return;
  flags_ = flags;
  changed();
}

void Band::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  changed();
}

void Band::setDock(BandDock dock) {
  if (dock == dock_) return;
  dock_ = dock;
  changed();
}

bool Band::addTool(Tool& tool) {
  // Only tools created by this control's addTool qualify; own tools of other bands are refused.
  if (&tool.owner_ != &owner_ ||
      std::find(owner_.shared_.begin(), owner_.shared_.end(), &tool) == owner_.shared_.end()) {
    return false;
  }
  tools_.push_back(&tool);
  toolsChanged();
  return true;
}

Tool& Band::addOwnTool(std::string name, std::string caption, ToolType type) {
  Tool& tool = owner_.createTool(std::move(name));
  // These fields are set directly, so the observer hears only bandToolsChanged, not toolChanged.
  tool.caption_ = std::move(caption);
  tool.type_ = type;
  ownTools_.push_back(&tool);
  tools_.push_back(&tool);
  toolsChanged();
  return tool;
}

Tool& Band::addToolCopy(const Tool& original) {
  // The copy gets a new id from createTool but every other field of the original, and from then on
  // is switched apart from it.
  Tool& tool = owner_.createTool(original.name_);
  tool.caption_ = original.caption_;
  tool.category_ = original.category_;
  tool.toolTip_ = original.toolTip_;
  tool.shortcutText_ = original.shortcutText_;
  tool.image_ = original.image_;
  tool.type_ = original.type_;
  tool.subBand_ = original.subBand_;
  tool.enabled_ = original.enabled_;
  tool.checked_ = original.checked_;
  tool.visible_ = original.visible_;
  tool.helpId_ = original.helpId_;
  tool.tag_ = original.tag_;
  ownTools_.push_back(&tool);
  tools_.push_back(&tool);
  toolsChanged();
  return tool;
}

Tool& Band::addSeparator() { return addOwnTool(std::string(), std::string(), ToolType::Separator); }

void Band::removeTool(Tool& tool) {
  auto it = std::find(tools_.begin(), tools_.end(), &tool);
  if (it == tools_.end()) return;
  // Takes the first occurrence out of the band before a tool the band owns is destroyed, since
  // destroyTool deletes the object the reference names.
  tools_.erase(it);
  auto own = std::find(ownTools_.begin(), ownTools_.end(), &tool);
  if (own != ownTools_.end()) {
    ownTools_.erase(own);
    owner_.destroyTool(tool);
  }
  toolsChanged();
}

void Band::clearTools() {
  // An empty band changes nothing and tells the observer nothing.
  if (tools_.empty()) return;
  tools_.clear();
  for (Tool* tool : ownTools_) owner_.destroyTool(*tool);
  ownTools_.clear();
  toolsChanged();
}

// ---- Bands ----

Bands::Bands(std::string name, int index) : Control(std::move(name), index) {}

Bands::~Bands() = default;

void Bands::setObserver(BandsObserver* observer) {
  // Kept as a BandsObserver for band and tool events, and also handed to Control.
  bandsObserver_ = observer;
  Control::setObserver(observer);
}

Band* Bands::addBand(std::string name, std::string caption, BandType type) {
  if (band(name) != nullptr) return nullptr;
  // Uses new rather than make_unique because Band's constructor is private to its friends.
  bands_.push_back(std::unique_ptr<Band>(new Band(*this, std::move(name), std::move(caption), type)));
  Band& added = *bands_.back();
  if (bandsObserver_ != nullptr) bandsObserver_->bandAdded(added);
  return &added;
}

bool Bands::removeBand(std::string_view name) {
  auto it = std::find_if(bands_.begin(), bands_.end(),
                         [name](const std::unique_ptr<Band>& b) { return equalsNoCase(b->name(), name); });
  if (it == bands_.end()) return false;
  // Told while the band still exists. Its own tools are destroyed next; its shared tools stay with
  // the control.
  if (bandsObserver_ != nullptr) bandsObserver_->bandAboutToBeRemoved(**it);
  for (Tool* tool : (*it)->ownTools_) destroyTool(*tool);
  bands_.erase(it);
  return true;
}

Band* Bands::band(std::string_view name) const {
  auto it = std::find_if(bands_.begin(), bands_.end(),
                         [name](const std::unique_ptr<Band>& b) { return equalsNoCase(b->name(), name); });
  return it == bands_.end() ? nullptr : it->get();
}

Tool* Bands::addTool(std::string name, std::string caption, ToolType type) {
  auto it =
      std::find_if(shared_.begin(), shared_.end(), [&name](const Tool* t) { return equalsNoCase(t->name(), name); });
  if (it != shared_.end()) return nullptr;
  Tool& tool = createTool(std::move(name));
  tool.caption_ = std::move(caption);
  tool.type_ = type;
  shared_.push_back(&tool);
  return &tool;
}

Tool* Bands::tool(std::string_view name) const {
  auto it =
      std::find_if(shared_.begin(), shared_.end(), [name](const Tool* t) { return equalsNoCase(t->name(), name); });
  if (it != shared_.end()) return *it;
  for (const auto& b : bands_) {
    if (Tool* found = b->tool(name)) return found;
  }
  return nullptr;
}

void Bands::showPopup(Band& band, double x, double y) {
  if (bandsObserver_ != nullptr) bandsObserver_->popupRequested(band, x, y);
}

void Bands::recalcLayout() {
  if (bandsObserver_ != nullptr) bandsObserver_->layoutRequested();
}

bool Bands::userClickTool(Tool& tool) {
  // Returns true even when no handler is set.
  if (!tool.enabled() || !tool.visible() || tool.type() == ToolType::Separator) return false;
  if (onToolClick) onToolClick(tool);
  return true;
}

void Bands::userOpenBand(Band& band) {
  if (onBandOpen) onBandOpen(band);
}

Tool& Bands::createTool(std::string name) {
  // Ids start at 1 and are never reused, even after a tool is destroyed.
  tools_.push_back(std::unique_ptr<Tool>(new Tool(*this, nextToolId_++, std::move(name))));
  return *tools_.back();
}

void Bands::destroyTool(Tool& tool) {
  auto it =
      std::find_if(tools_.begin(), tools_.end(), [&tool](const std::unique_ptr<Tool>& t) { return t.get() == &tool; });
  // Erasing the unique_ptr deletes the tool, so no band may use its pointer afterwards.
  if (it != tools_.end()) tools_.erase(it);
}

}  // namespace kov::controls
