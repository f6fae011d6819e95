#pragma once
// The explorer's menus and toolbar in the toolbar control atvExplorer: the
// menu bar, the standard toolbar, the drop-down menus and the list's context
// menu SB_ExpProperty, whose tools are copies switched together with their
// namesakes elsewhere. Captions come from the message lookup.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "controls/Bands.h"

namespace kov::host {
class Services;
}

namespace kov::catalogue {

// Bit of B_MainMenu's band flags that locks the toolbar bands.
inline constexpr int kBandLockedFlag = 0x100;

// The context menu of the list and of the tree.
inline constexpr std::string_view kContextBand = "SB_ExpProperty";
// Run-time bands of an element with a group of symbols.
inline constexpr std::string_view kSymbolGroupsBand = "SB_SymbolGroups";
inline constexpr std::string_view kSymbolGroupsEditBand = "SB_SymbolGroupsEdt";
inline constexpr std::string_view kViewSymbolGroupsTool = "MNUVIEWSYMBOLGROUPS";
inline constexpr std::string_view kEditSymbolGroupsTool = "MNUEDITSYMBOLGROUPS";

// A caption: the English default and the message identifier as the lookup receives it.
struct CaptionText {
  std::string_view name;
  std::string_view caption;
  std::string_view id;
};

// The band captions ("" identifier: the band keeps no caption of its own).
extern const std::array<CaptionText, 7> kBandCaptions;
// The tool captions.
extern const std::array<CaptionText, 45> kToolCaptions;

class ExplorerBands {
 public:
  explicit ExplorerBands(controls::Bands& bands) : bands_(bands) {}

  // Creates the bands and tools when the control has none yet, then sets every
  // caption from the message lookup and hides mnuProperties.
  void BuildMenusAndToolbar(const host::Services& services);
  bool built() const;

  controls::Bands& control() { return bands_; }
  controls::Band* band(std::string_view name) const { return bands_.band(name); }
  // The tool outside the context menu, else the context menu's own.
  controls::Tool* tool(std::string_view name) const;
  // The context menu's copy (nullptr when it holds none).
  controls::Tool* contextTool(std::string_view name) const;

  // A command's state: the tool and its context-menu copy alike.
  void setEnabled(std::string_view name, bool enabled);
  void setVisible(std::string_view name, bool visible);
  void setChecked(std::string_view name, bool checked);
  bool enabled(std::string_view name) const;
  bool visible(std::string_view name) const;
  bool checked(std::string_view name) const;

  // Sets or clears the lock bit of B_MainMenu (and of the standard toolbar,
  // whose view reads its own flags).
  void LockToolbarBands(bool locked);
  bool toolbarLocked() const;
  // The view tools' check marks: style 0 or 1 small icons, 2 list, 3 details.
  void ShowListStyleInTools(int style);

  // Deletes any symbol-group bands, creates them again with one tool per name
  // and attaches them to mnuViewSymbol and ATB_EditSymbol when there are at
  // least two names.
  void BuildSymbolGroups(const std::vector<std::string>& names);
  // Deletes the symbol-group bands and detaches them.
  void RemoveSymbolGroups();

 private:
  void createBands();

  controls::Bands& bands_;
};

}  // namespace kov::catalogue
