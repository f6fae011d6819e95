#pragma once
// The explorer's option tables: one column table per library kind (which
// object list columns show, with their captions, in order) and the general
// table (display mode and page size), kept in the profile.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kov::support {
class ProfileAccess;
}

namespace kov::host {

// One option entry: a caption and a 32-bit value.
struct OptionEntry {
  std::string caption;
  int32_t value = 0;
  bool operator==(const OptionEntry&) const = default;
};

// Entries 1 to n of a table are elements 0 to n-1.
using OptionTable = std::vector<OptionEntry>;

// The tables in their load and save order; the first four are the column
// tables by kind index (0 elements, 1 symbols, 2 packages, 3 padstacks).
enum class OptionTableId { Element = 0, Symbol = 1, Package = 2, Padstack = 3, General = 4 };
inline constexpr int kOptionTableCount = 5;
inline constexpr int kColumnTableCount = 4;

// Profile section of each table, by OptionTableId.
inline constexpr std::array<std::string_view, kOptionTableCount> kOptionSections = {
    "Explorer Part Options", "Explorer Symbol Options", "Explorer Package Options", "Explorer Padstack Options",
    "Explorer General Options"};

// Number of object list columns after "Name" that each kind can show, by kind index.
inline constexpr std::array<int, kColumnTableCount> kKindColumnCount = {12, 5, 4, 3};

// General table captions and defaults.
inline constexpr std::string_view kDisplayModeCaption = "Display Mode";
inline constexpr std::string_view kItemsInPageCaption = "Items in Page";
inline constexpr int32_t kDefaultItemsPerPage = 50;
inline constexpr int32_t kDisplayModePages = 0;  // "Show Pages"
inline constexpr int32_t kDisplayModeAll = 1;    // "Show All"
// Our own general entry after the two above (off when a profile lacks it):
// the tree shows package and padstack branches too.
inline constexpr std::string_view kFootprintBranchesCaption = "Show Footprint Branches";

struct ExplorerOptions {
  // Column tables by kind index.
  std::array<OptionTable, kColumnTableCount> columns;
  // Entry 1 "Display Mode", entry 2 "Items in Page".
  OptionTable general;

  // What an empty profile loads: per kind one shown "Undefined" column;
  // "Display Mode" 0 and "Items in Page" 50.
  static ExplorerOptions Defaults();

  OptionTable& table(OptionTableId id);
  const OptionTable& table(OptionTableId id) const;

  // Value of general entry 2; 50 when the table has no entry 2.
  int32_t itemsPerPage() const;
  // Value of general entry 1; 0 when the table is empty.
  int32_t displayMode() const;
  // Display mode equals 1.
  bool showAll() const;
  // A general entry after the first two captioned "Show Footprint Branches"
  // (without case) with a non-zero value.
  bool footprintBranches() const;

  // Whether column entry `entry` (1-based) of kind `kind` (0..3) is shown:
  // its value is non-zero. An entry the table does not have (a table
  // shorter than the entry), or a kind or entry out of range, is hidden.
  bool columnVisible(int kind, int entry) const;

  bool operator==(const ExplorerOptions&) const = default;
};

// Fills the five tables from the profile; missing keys give the defaults.
void LoadExplorerOptions(const support::ProfileAccess& profile, ExplorerOptions& options);
// Writes the five tables: "Number= n" (one blank, unquoted), keys "1" to n as caption,value.
// Keys beyond n are left in the profile.
void SaveExplorerOptions(support::ProfileAccess& profile, const ExplorerOptions& options);

}  // namespace kov::host
