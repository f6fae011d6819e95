/*
 * Keeps an ordered list of status panels addressed by key. Each change to the list or to a panel
 * notifies the view with a Content change. Lookups by key go through the private find, so an empty
 * key never matches.
 */
#include "controls/StatusBar.h"

#include <algorithm>

namespace kov::controls {

int StatusBar::addPanel(std::string key, std::string text, double width) {
  // Empty keys may repeat because they are never looked up; a duplicate non-empty key leaves the
  // list unchanged.
  if (!key.empty() && find(key) != nullptr) return -1;
  panels_.push_back(StatusPanel{std::move(key), std::move(text), width});
  notify(ControlChange::Content);
  return static_cast<int>(panels_.size()) - 1;
}

void StatusBar::clearPanels() {
  if (panels_.empty()) return;
  panels_.clear();
  notify(ControlChange::Content);
}

StatusPanel* StatusBar::find(std::string_view key) {
  if (key.empty()) return nullptr;
  auto it = std::find_if(panels_.begin(), panels_.end(), [key](const StatusPanel& p) { return p.key == key; });
  return it == panels_.end() ? nullptr : &*it;
}

// Reuses the non-const find, which only searches, and hands its pointer back as const.
const StatusPanel* StatusBar::panel(std::string_view key) const { return const_cast<StatusBar*>(this)->find(key); }

std::string StatusBar::panelText(std::string_view key) const {
  const StatusPanel* p = panel(key);
  return p != nullptr ? p->text : std::string();
}

bool StatusBar::setPanelText(std::string_view key, std::string text) {
  StatusPanel* p = find(key);
  if (p == nullptr) return false;
  // Setting the same text still returns true but skips the notification.
  if (p->text != text) {
    p->text = std::move(text);
    notify(ControlChange::Content);
  }
  return true;
}

bool StatusBar::setPanelWidth(std::string_view key, double width) {
  StatusPanel* p = find(key);
  if (p == nullptr) return false;
  if (p->width != width) {
    p->width = width;
    notify(ControlChange::Content);
  }
  return true;
}

}  // namespace kov::controls
