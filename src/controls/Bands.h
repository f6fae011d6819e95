#pragma once
// The menu and toolbar control's model: named bands (menu bar, toolbars,
// popup menus, status band) holding named tools. A tool placed in several
// bands is one tool with one state; a band may also hold a tool of its own
// under a name that other bands use (a separately switched copy). Tool
// clicks and band openings go to the owning form.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/Control.h"

namespace kov::controls {

enum class BandType { MenuBar, Toolbar, Popup, StatusBar };
enum class BandDock { Top, Bottom, Left, Right, Floating };
enum class ToolType { Button, Separator, SubBand, ComboBox };

class Bands;

class Tool {
 public:
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  // Unique among the tools of the control; names may repeat.
  int id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  const std::string& category() const { return category_; }
  const std::string& toolTip() const { return toolTip_; }
  const std::string& shortcutText() const { return shortcutText_; }
  const std::string& image() const { return image_; }
  ToolType type() const { return type_; }
  // Name of the band that the tool opens (ToolType::SubBand), "" for none.
  const std::string& subBand() const { return subBand_; }
  bool enabled() const { return enabled_; }
  bool checked() const { return checked_; }
  bool visible() const { return visible_; }
  int helpId() const { return helpId_; }
  const std::string& tag() const { return tag_; }

  void setCaption(std::string caption);
  void setCategory(std::string category) { category_ = std::move(category); }
  void setToolTip(std::string toolTip);
  void setShortcutText(std::string text);
  void setImage(std::string image);
  void setType(ToolType type);
  // A tool with a sub-band becomes a ToolType::SubBand tool; "" makes it a
  // button again.
  void setSubBand(std::string bandName);
  void setEnabled(bool enabled);
  void setChecked(bool checked);
  void setVisible(bool visible);
  void setHelpId(int helpId) { helpId_ = helpId; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

 private:
  friend class Bands;
  friend class Band;
  Tool(Bands& owner, int id, std::string name) : owner_(owner), id_(id), name_(std::move(name)) {}
  void changed();

  Bands& owner_;
  int id_;
  std::string name_;
  std::string caption_;
  std::string category_;
  std::string toolTip_;
  std::string shortcutText_;
  std::string image_;
  ToolType type_ = ToolType::Button;
  std::string subBand_;
  bool enabled_ = true;
  bool checked_ = false;
  bool visible_ = true;
  int helpId_ = 0;
  std::string tag_;
};

class Band {
 public:
  Band(const Band&) = delete;
  Band& operator=(const Band&) = delete;

  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  BandType type() const { return type_; }
  int flags() const { return flags_; }
  bool visible() const { return visible_; }
  BandDock dock() const { return dock_; }
  const std::vector<Tool*>& tools() const { return tools_; }
  // The band's first tool of that name (compared without case).
  Tool* tool(std::string_view name) const;

  void setCaption(std::string caption);
  void setType(BandType type);
  void setFlags(int flags);
  void setVisible(bool visible);
  void setDock(BandDock dock);

  // Places a tool of the control (Bands::addTool; shared state) at the end
  // of the band; false for any other tool.
  bool addTool(Tool& tool);
  // Adds a tool that only this band holds, or a copy of another tool's
  // state that is switched on its own.
  Tool& addOwnTool(std::string name, std::string caption, ToolType type = ToolType::Button);
  Tool& addToolCopy(const Tool& original);
  Tool& addSeparator();
  // Takes the tool out of this band (a tool only this band holds is deleted).
  void removeTool(Tool& tool);
  void clearTools();

 private:
  friend class Bands;
  Band(Bands& owner, std::string name, std::string caption, BandType type)
      : owner_(owner), name_(std::move(name)), caption_(std::move(caption)), type_(type) {}
  void changed();
  void toolsChanged();

  Bands& owner_;
  std::string name_;
  std::string caption_;
  BandType type_;
  int flags_ = 0;
  bool visible_ = true;
  BandDock dock_ = BandDock::Top;
  std::vector<Tool*> tools_;
  std::vector<Tool*> ownTools_;
};

// What a menu and toolbar view mirrors. Every method has an empty default.
class BandsObserver : public ControlObserver {
 public:
  virtual void bandAdded(const Band& /*band*/) {}
  virtual void bandAboutToBeRemoved(const Band& /*band*/) {}
  // Caption, type, flags, visibility or dock.
  virtual void bandChanged(const Band& /*band*/) {}
  // Tools added to or taken from the band.
  virtual void bandToolsChanged(const Band& /*band*/) {}
  // Shown in every band that holds the tool.
  virtual void toolChanged(const Tool& /*tool*/) {}
  // Show the band as a popup menu at a point of the form (twips).
  virtual void popupRequested(const Band& /*band*/, double /*x*/, double /*y*/) {}
  virtual void layoutRequested() {}
};

class Bands : public Control {
 public:
  explicit Bands(std::string name, int index = -1);
  ~Bands() override;

  void setObserver(BandsObserver* observer);

  // Band names are unique without case; nullptr for a name in use.
  Band* addBand(std::string name, std::string caption = {}, BandType type = BandType::Popup);
  // Deletes the band and the tools only it holds.
  bool removeBand(std::string_view name);
  Band* band(std::string_view name) const;
  const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }

  // A tool of the control, to be placed in bands; names unique without case,
  // nullptr for a name in use.
  Tool* addTool(std::string name, std::string caption = {}, ToolType type = ToolType::Button);
  // The control's tool of that name, else the first tool of that name in the
  // bands in band order; names compared without case.
  Tool* tool(std::string_view name) const;

  void showPopup(Band& band, double x, double y);
  void recalcLayout();

  // Events the owning form sets.
  std::function<void(Tool&)> onToolClick;
  std::function<void(Band&)> onBandOpen;

  // A click on an enabled, visible tool raises onToolClick; other clicks
  // are ignored. Returns whether the click was raised.
  bool userClickTool(Tool& tool);
  // The view is about to show a band (a menu drops down).
  void userOpenBand(Band& band);

 private:
  friend class Tool;
  friend class Band;
  Tool& createTool(std::string name);
  void destroyTool(Tool& tool);

  BandsObserver* bandsObserver_ = nullptr;
  std::vector<std::unique_ptr<Band>> bands_;
  std::vector<std::unique_ptr<Tool>> tools_;  // owner of every tool
  std::vector<Tool*> shared_;                 // the control's named tools
  int nextToolId_ = 1;
};

}  // namespace kov::controls
