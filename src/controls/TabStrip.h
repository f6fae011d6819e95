#pragma once
// The tab control's model: tabs with captions and keys, the selected tab.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/Control.h"

namespace kov::controls {

struct Tab {
  std::string caption;
  std::string key;
};

class TabStrip : public Control {
 public:
  explicit TabStrip(std::string name, int index = -1) : Control(std::move(name), index) {}

  // Appends a tab; the first tab becomes the selected one. Returns its index.
  int addTab(std::string caption, std::string key = {});
  void clear();
  int count() const { return static_cast<int>(tabs_.size()); }
  const std::vector<Tab>& tabs() const { return tabs_; }
  // "" for an index out of range.
  std::string tabCaption(int index) const;
  void setTabCaption(int index, std::string caption);
  // -1 for an unknown key.
  int indexOf(std::string_view key) const;

  // -1 when there are no tabs.
  int selectedIndex() const { return selected_; }
  // Selects without raising onClick; an index out of range is ignored.
  void setSelectedIndex(int index);

  std::function<void()> onClick;

  // The user chose a tab: selects it and raises onClick.
  void userSelectTab(int index);

 private:
  bool valid(int index) const { return index >= 0 && index < count(); }
  std::vector<Tab> tabs_;
  int selected_ = -1;
};

}  // namespace kov::controls
