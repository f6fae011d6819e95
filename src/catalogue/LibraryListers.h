#pragma once
// The listers: the library files of one kind, the objects of one library
// file (read through the kernel, the count from the file header), and the
// objects of the project library (read from the open design). A library's
// listing reads its objects a range at a time through the kernel's name
// index, and only the current page's items go into the list.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/CatalogueControls.h"
#include "catalogue/ColumnWidths.h"
#include "catalogue/ExplorerView.h"
#include "catalogue/LibraryKinds.h"
#include "controls/FileListBox.h"
#include "host/LibraryHeader.h"
#include "kernel/Kernel.h"

namespace kov::host {
class Services;
struct ExplorerSettings;
struct HostLink;
struct Presentation;
struct ExplorerOptions;
}  // namespace kov::host

namespace kov::catalogue {

class ListingArrays;
class PagingBar;
class SystemLibraries;

// Error numbers of the listings.
inline constexpr int kErrorLibraryNotFound = 200;  // library error table
inline constexpr int kErrorFileAccess = 75;        // "File access error" (5827)

// Times a library listing is retried when the library changed while it was
// read (another process saving into it) before "File access error" shows. A
// writer saving in a loop commits every few tens of microseconds, about as
// long as a header read and a range read take: most tries meet a commit.
inline constexpr int kListingRetries = 64;

// Entries of a Show All listing read when it is taken; the others are read
// as the view shows them.
inline constexpr int32_t kShowAllFirstRead = 1000;

class LibraryListers {
 public:
  struct State {
    ExplorerView& view;
    ListingArrays& lists;
    const SystemLibraries& systemLibraries;
    const host::ExplorerOptions& options;
    std::array<controls::FileListBox, kKindCount>& filLibs;
    PagingBar& pagingBar;
    ColumnWidths& columnWidths;
  };

  LibraryListers(host::Services& services, const host::ExplorerSettings& settings,
                 const host::Presentation& presentation, const host::HostLink& link, CatalogueControls controls,
                 State state);

  // Points the four file-list boxes at the library directory and refreshes
  // them; false when the directory cannot be read.
  bool RefreshFileLists();

  // The library files of a kind and the project library item, one column
  // "Library Name", no paging (the tree refresh that follows is the caller's).
  void ListLibraryFiles(int kind);

  // Whether a paging re-list may keep the listing array read before when the
  // library file is still the same.
  enum class Reread { Always, WhenChanged };

  // The objects of a library file (a bare file name in the library directory;
  // any other name is reported as a missing library).
  void ListLibrary(int kind, const std::string& fileName, Reread reread = Reread::Always);
  void ListElementLibrary(const std::string& fileName) { ListLibrary(kElementKind, fileName); }
  void ListSymbolLibrary(const std::string& fileName) { ListLibrary(kSymbolKind, fileName); }
  void ListPackageLibrary(const std::string& fileName) { ListLibrary(kPackageKind, fileName); }
  void ListPadstackLibrary(const std::string& fileName) { ListLibrary(kPadstackKind, fileName); }

  // The objects of the project library (the open design).
  void ListProject(int kind);
  void ListProjectElements() { ListProject(kElementKind); }
  void ListProjectSymbols() { ListProject(kSymbolKind); }
  void ListProjectPackages() { ListProject(kPackageKind); }
  void ListProjectPadstacks() { ListProject(kPadstackKind); }

  // The listing again for the current kind tag and library (the project
  // library when the current library is empty); nothing for another tag.
  void Relist(Reread reread);

  // The library directory with a separator, followed by the file name;
  // nothing when the name is not a plain file name of that directory.
  std::optional<std::string> LibraryPath(const std::string& fileName) const;

  // The listing arrays were changed by someone else: the next paging
  // re-list reads the library again.
  void ForgetListingSources();

  // Column table entries (1-based) shown as columns after "Name", in order.
  const std::vector<int>& visibleColumns() const { return visibleColumns_; }

  // A column of the list got a width (by the user, or by the view sizing it
  // to its content): the listing's columns keep it.
  void ColumnResized(int column, double width, bool byUser);

 private:
  struct ListingSource {
    std::string path;
    host::LibraryStamp stamp;
  };

  // The list emptied, the columns of the kind's table; the kind's array back
  // to its placeholder when resetArray.
  void startObjectListing(int kind, bool resetArray);
  // The kind's listing reads the library a range at a time, as of the
  // commit `sequence` (the header's integer at offset 12).
  void listLazily(int kind, const std::string& path, int32_t count, uint32_t sequence);
  // Entries (1-based) of the current page, or of every page with Show All.
  std::pair<int32_t, int32_t> pageRange(int32_t total) const;
  void setPageCount(int32_t total);
  void fillPage(int kind, int32_t objectTag);
  void showFound(int kind, int32_t total);
  void status(const std::string& text);
  // The list's columns from their captions, each with the width its listing
  // keeps; the view hears of them once.
  void showColumns(const std::vector<std::string>& captions, std::vector<ColumnWidths::Column> columns);
  // The status "Scanning: " and the hourglass shown before the kernel is asked.
  void showScanning(const std::string& library);

  host::Services& services_;
  const host::ExplorerSettings& settings_;
  const host::Presentation& presentation_;
  const host::HostLink& link_;
  CatalogueControls controls_;
  State state_;
  std::vector<int> visibleColumns_;
  // What each column of the list shows, by position.
  std::vector<ColumnWidths::Column> shownColumns_;
  std::array<std::optional<ListingSource>, kKindCount> sources_;
};

}  // namespace kov::catalogue
