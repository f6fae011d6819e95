#pragma once
// The status bar's model: panels with a key, a text and a width.
#include <string>
#include <string_view>
#include <vector>

#include "controls/Control.h"

namespace kov::controls {

struct StatusPanel {
  std::string key;
  std::string text;
  double width = -1;  // twips; -1 lets the view size the panel
};

class StatusBar : public Control {
 public:
  explicit StatusBar(std::string name, int index = -1) : Control(std::move(name), index) {}

  // Appends a panel; -1 when another panel holds the (non-empty) key.
  int addPanel(std::string key, std::string text = {}, double width = -1);
  void clearPanels();
  const std::vector<StatusPanel>& panels() const { return panels_; }
  const StatusPanel* panel(std::string_view key) const;
  // The text of the panel, "" for an unknown key.
  std::string panelText(std::string_view key) const;
  // False for an unknown key.
  bool setPanelText(std::string_view key, std::string text);
  bool setPanelWidth(std::string_view key, double width);

 private:
  StatusPanel* find(std::string_view key);
  std::vector<StatusPanel> panels_;
};

}  // namespace kov::controls
