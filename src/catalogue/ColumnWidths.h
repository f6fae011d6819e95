#pragma once
// The widths of the list's columns as the user left them, per listing (the
// objects of a kind, or a kind's library files) and per column: the first
// column, or the entry of the kind's column table that a column shows. They
// last while the explorer runs and are kept in the per-user store between
// runs ("ColWidth_PART_0" for the name column of element listings,
// "ColWidth_PART_3" for the column of entry 3, "ColWidth_PART_FILES" for the
// library files of the kind). A column nobody sized is kAutoColumnWidth: the
// view sizes it to its content, and that width then lasts for the run but is
// not stored.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "catalogue/LibraryKinds.h"

namespace kov::support {
class UserSettings;
}

namespace kov::catalogue {

class ColumnWidths {
 public:
  enum class Listing { Objects, Files };
  // The column of a listing: 0 the first column ("Name" or "Library Name"),
  // n >= 1 the column of entry n of the kind's column table.
  struct Column {
    int kind = 0;
    Listing listing = Listing::Objects;
    int slot = 0;
    auto operator<=>(const Column&) const = default;
  };

  // Twips; kAutoColumnWidth for a column nobody sized.
  double width(const Column& column) const;
  // A width the user gave (stored at unload) or one the view chose for an
  // automatic column (kept for the run only). Widths below 1 are ignored.
  void set(const Column& column, double width, bool byUser);
  // Forgets every width (the next listings size their columns to content).
  void clear() { widths_.clear(); }

  // The per-user key of a column.
  static std::string settingKey(const Column& column);
  // Reads every stored width from the per-user store, replacing those held.
  void Read(const support::UserSettings& store);
  // Writes the widths the user gave that the store does not hold yet.
  void Save(support::UserSettings& store);

 private:
  struct Width {
    double twips = 0;
    bool byUser = false;
    bool stored = false;  // the store holds this width
  };
  std::map<Column, Width> widths_;
};

}  // namespace kov::catalogue
