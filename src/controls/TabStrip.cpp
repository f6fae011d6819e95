/*
 * Holds an ordered list of tabs and the selected index, which is -1 only while the list is empty.
 * Changes to the tabs notify Content and changes of selection notify Selection. Only userSelectTab
 * raises onClick.
 */
#include "controls/TabStrip.h"

#include <algorithm>

namespace kov::controls {

int TabStrip::addTab(std::string caption, std::string key) {
  tabs_.push_back(Tab{std::move(caption), std::move(key)});
  notify(ControlChange::Content);
  // Content is notified before the selection, so the view already has the tab when Selection
  // arrives; on the first add, selected_ goes from -1 to 0.
  if (selected_ < 0) setSelectedIndex(0);
  return count() - 1;
}

void TabStrip::clear() {
  tabs_.clear();
  selected_ = -1;
  notify(ControlChange::Content);
}

std::string TabStrip::tabCaption(int index) const {
  return valid(index) ? tabs_[static_cast<std::size_t>(index)].caption : std::string();
}

void TabStrip::setTabCaption(int index, std::string caption) {
  if (!valid(index)) return;
  tabs_[static_cast<std::size_t>(index)].caption = std::move(caption);
  notify(ControlChange::Content);
}

int TabStrip::indexOf(std::string_view key) const {
  if (key.empty()) return -1;
  auto it = std::find_if(tabs_.begin(), tabs_.end(), [key](const Tab& t) { return t.key == key; });
  return it == tabs_.end() ? -1 : static_cast<int>(it - tabs_.begin());
}

void TabStrip::setSelectedIndex(int index) {
  if (!valid(index) || index == selected_) return;
  selected_ = index;
  notify(ControlChange::Selection);
}

void TabStrip::userSelectTab(int index) {
  if (!valid(index)) return;
  // onClick is raised even when the tab was already selected, because setSelectedIndex silently
  // ignores that case.
  setSelectedIndex(index);
  if (onClick) onClick();
}

}  // namespace kov::controls
