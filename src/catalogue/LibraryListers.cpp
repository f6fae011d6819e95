#include "catalogue/LibraryListers.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "catalogue/ListingRecords.h"
#include "catalogue/NameRules.h"
#include "catalogue/PagingBar.h"
#include "catalogue/ProjectReaders.h"
#include "catalogue/SystemLibraries.h"
#include "host/Commands.h"
#include "host/ExplorerOptions.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/LibraryPaths.h"
#include "host/MessageBox.h"
#include "host/Presentation.h"
#include "kernel/Kernel.h"

namespace kov::catalogue {

namespace {

struct FoundText {
  std::string_view text;
  std::string_view id;
};
constexpr std::array<FoundText, kKindCount> kFoundTexts = {{{" Element(s) found ", "60168"},
                                                            {" Symbol(s) found ", "3355 "},
                                                            {" Package(s) found ", "3340 "},
                                                            {" Padstack(s) found ", "5018 "}}};
constexpr std::array<std::string_view, kKindCount> kLibrariesFoundTexts = {
    " Element Libraries found ", " Symbol Libraries found ", " Package Libraries found ", " Padstack Libraries found "};

// Busy published for the whole listing; at every exit the default pointer
// comes back and the busy state goes.
class ListingScope {
 public:
  ListingScope(host::Services& services, const host::HostLink& link) : services_(services), link_(link) {
    PublishExplorerState(services_, link_, true, true);
  }
  ~ListingScope() {
    services_.desktop.setScreenPointer(controls::MousePointer::Default);
    host::PublishExplorerState(services_, link_, true, false);
  }
  ListingScope(const ListingScope&) = delete;
  ListingScope& operator=(const ListingScope&) = delete;

 private:
  host::Services& services_;
  const host::HostLink& link_;
};

// The list tells its view once, at the end, about the items added, so that
// the view redraws once instead of item by item. The list is not hidden for
// it: hiding a view would take its keyboard focus away.
class ListFill {
 public:
  explicit ListFill(controls::ListModel& list) : list_(list) { list_.beginUpdate(); }
  ~ListFill() { list_.endUpdate(); }
  ListFill(const ListFill&) = delete;
  ListFill& operator=(const ListFill&) = delete;

 private:
  controls::ListModel& list_;
};

}  // namespace

LibraryListers::LibraryListers(host::Services& services, const host::ExplorerSettings& settings,
                               const host::Presentation& presentation, const host::HostLink& link,
                               CatalogueControls controls, State state)
    : services_(services),
      settings_(settings),
      presentation_(presentation),
      link_(link),
      controls_(controls),
      state_(state) {}

std::optional<std::string> LibraryListers::LibraryPath(const std::string& fileName) const {
  return host::libraryPathFor(settings_.dirs.LibDir, fileName);
}

bool LibraryListers::RefreshFileLists() {
  bool ok = true;
  for (int kind = 0; kind < kKindCount; ++kind) {
    controls::FileListBox& box = state_.filLibs[static_cast<std::size_t>(kind)];
    box.setPath(settings_.dirs.LibDir);
    box.setPattern(std::string(Kind(kind).pattern));
    ok = box.Refresh() && ok;
  }
  return ok;
}

void LibraryListers::status(const std::string& text) { controls_.staMessage.setPanelText(kStatusPanel, text); }

void LibraryListers::showColumns(const std::vector<std::string>& captions, std::vector<ColumnWidths::Column> columns) {
  std::vector<controls::ListColumn> shown;
  shown.reserve(captions.size());
  for (std::size_t i = 0; i < captions.size(); ++i) {
    shown.push_back(controls::ListColumn{captions[i], state_.columnWidths.width(columns[i])});
  }
  shownColumns_ = std::move(columns);
  controls_.lvwLibList.setColumns(std::move(shown));
}

void LibraryListers::ColumnResized(int column, double width, bool byUser) {
  if (column < 0 || static_cast<std::size_t>(column) >= shownColumns_.size()) return;
  state_.columnWidths.set(shownColumns_[static_cast<std::size_t>(column)], width, byUser);
}

// The user sees that work starts, and the window redraws once, before a
// long read through the kernel begins.
void LibraryListers::showScanning(const std::string& library) {
  status(services_.message("Scanning: ", "991148") + library);
  services_.desktop.setScreenPointer(controls::MousePointer::Hourglass);
  services_.desktop.processEvents();
}

void LibraryListers::ForgetListingSources() {
  for (auto& source : sources_) source.reset();
}

void LibraryListers::ListLibraryFiles(int kind) {
  RefreshFileLists();
  controls_.txtBrwse.setText("");
  controls_.txtPage.setText(services_.message("No Pagination...", "991480"));
  if (!isKindIndex(kind)) return;

  controls::ListModel& list = controls_.lvwLibList;
  services_.desktop.setScreenPointer(controls::MousePointer::Hourglass);
  showColumns({"Library Name"}, {ColumnWidths::Column{kind, ColumnWidths::Listing::Files, 0}});
  list.clear();
  const LibraryKind& k = Kind(kind);
  const controls::FileListBox& box = state_.filLibs[static_cast<std::size_t>(kind)];
  {
    ListFill fill(list);
    for (const std::string& file : box.entries()) {
      if (controls::ListItem* item = list.add(libraryKey(kind, file), file, std::string(k.folderIcon))) {
        item->setTag(std::string(k.tag));
      }
    }
    list.add(projectLibraryKey(kind), std::string(kProjectLibraryText), std::string(k.folderIcon));
  }
  services_.desktop.setScreenPointer(controls::MousePointer::Default);
  status(formatCount(box.ListCount()) + std::string(kLibrariesFoundTexts[static_cast<std::size_t>(kind)]));
}

// Steps shared by every object listing: the list emptied, the columns of the
// kind's table.
void LibraryListers::startObjectListing(int kind, bool resetArray) {
  if (resetArray) state_.lists.Reset(kind);
  controls::ListModel& list = controls_.lvwLibList;
  list.clear();
  visibleColumns_.clear();
  std::vector<std::string> captions = {"Name"};
  std::vector<ColumnWidths::Column> columns = {ColumnWidths::Column{kind, ColumnWidths::Listing::Objects, 0}};
  const host::OptionTable& table = state_.options.columns[static_cast<std::size_t>(kind)];
  for (std::size_t e = 0; e < table.size(); ++e) {
    if (table[e].value == 0) continue;
    const int entry = static_cast<int>(e + 1);
    captions.push_back(table[e].caption);
    columns.push_back(ColumnWidths::Column{kind, ColumnWidths::Listing::Objects, entry});
    visibleColumns_.push_back(entry);
  }
  showColumns(captions, std::move(columns));
}

void LibraryListers::setPageCount(int32_t total) {
  ExplorerView& view = state_.view;
  const int32_t perPage = view.effectiveItemsPerPage();
  view.pageCount = total / perPage + ((total % perPage != 0 || total == 0) ? 1 : 0);
  if (view.currentPage > view.pageCount) view.currentPage = view.pageCount;
  state_.pagingBar.Update();
}

bool LibraryListers::readLibrary(int kind, const std::string& path, int32_t count) {
  ListingArrays& lists = state_.lists;
  kernel::Kernel& kernel = services_.kernel;
  const auto n = static_cast<std::size_t>(count);
  // Records are filled in place: a listing of many objects allocates only
  // the texts that do not fit into a string itself.
  auto fill = [&](auto& list, auto& records, auto fillFields) {
    for (std::size_t i = 0; i < n; ++i) {
      auto& record = list[i + 1];
      record.Name = std::move(records[i].name);
      record.Library = path;
      fillFields(record, records[i].description);
    }
  };
  if (kind == kElementKind) {
    std::vector<kernel::PartInfoRecord>& records = partInfo_;
    records.resize(n);
    for (kernel::PartInfoRecord& r : records) {
      r.name.clear();
      r.reserved.clear();
      r.description.clear();
    }
    // The arrays are sized after the kernel answered: the count read from the
    // header stays current for as short a time as can be.
    if (kernel.E_GetPartInfo(path, count, records.data()) <= 0) return false;
    lists.ElementList.assign(n + 1, ElementRecord{});
    fill(lists.ElementList, records, fillElementFields);
    return true;
  }
  std::vector<kernel::SymbolInfoRecord>& records = symbolInfo_;
  records.resize(n);
  for (kernel::SymbolInfoRecord& r : records) {
    r.name.clear();
    r.description.clear();
    r.value = 0;
  }
  if (kernel.E_GetSymbolInfo(path, count, records.data()) <= 0) return false;
  switch (kind) {
    case kSymbolKind: lists.SymbolList.assign(n + 1, SymbolRecord{}); break;
    case kPackageKind: lists.PackageList.assign(n + 1, PackageRecord{}); break;
    default: lists.PadstackList.assign(n + 1, PadstackRecord{}); break;
  }
  switch (kind) {
    case kSymbolKind: fill(lists.SymbolList, records, fillSymbolFields); break;
    case kPackageKind: fill(lists.PackageList, records, fillPackageFields); break;
    default: fill(lists.PadstackList, records, fillPadstackFields); break;
  }
  return true;
}

void LibraryListers::fillPage(int kind, int32_t objectTag) {
  ExplorerView& view = state_.view;
  controls::ListModel& list = controls_.lvwLibList;
  services_.desktop.setScreenPointer(controls::MousePointer::Hourglass);
  ListFill fill(list);
  list.clear();

  const int32_t total = state_.lists.UpperBound(kind);
  const int64_t perPage = view.effectiveItemsPerPage();
  int64_t first = std::max<int64_t>(0, (static_cast<int64_t>(view.currentPage) - 1) * perPage);
  int64_t last = std::min<int64_t>(static_cast<int64_t>(view.currentPage) * perPage, total);
  if (view.showAll) {
    first = 0;
    last = total;
    controls_.txtBrwse.setText("");
    controls_.txtPage.setText("All Pages...");
  }
  const bool report = list.viewStyle() == controls::ListViewStyle::Report;
  const std::string icon(Kind(kind).objectIcon);
  for (int64_t k = first + 1; k <= last; ++k) {
    const auto index = static_cast<int32_t>(k);
    controls::ListItem* item = list.add(objectKey(kind, index), state_.lists.NameAt(kind, index), icon);
    if (item == nullptr) continue;
    item->setNumericTag(objectTag);
    if (!report) continue;
    for (std::size_t c = 0; c < visibleColumns_.size(); ++c) {
      item->setSubItem(static_cast<int>(c + 1), state_.lists.ColumnText(kind, index, visibleColumns_[c]));
    }
  }
}

void LibraryListers::showFound(int kind, int32_t total) {
  const FoundText& found = kFoundTexts[static_cast<std::size_t>(kind)];
  status(formatCount(total) + services_.message(found.text, found.id));
}

void LibraryListers::ListLibrary(int kind, const std::string& fileName, Reread reread) {
  if (!isKindIndex(kind)) return;
  const auto k = static_cast<std::size_t>(kind);
  ListingScope scope(services_, link_);
  try {
    // The array keeps its objects (and its memory) until the header tells
    // whether they can stay; nothing can look at it before then.
    const std::optional<ListingSource> previousSource = std::move(sources_[k]);
    sources_[k].reset();
    const int32_t previousCount = state_.lists.UpperBound(kind);
    startObjectListing(kind, false);

    // A name that is no file of the library directory is missing there.
    const std::optional<std::string> joined = LibraryPath(fileName);
    const std::string path = joined.value_or(std::string());
    bool system = false;
    if (!joined || !host::canOpenForReading(path)) {
      state_.lists.Reset(kind);
      host::ShowLibraryError(services_, presentation_, kErrorLibraryNotFound, joined ? path : fileName);
    } else {
      system = state_.systemLibraries.IsSystemLibrary(path, settings_.inHouse);
      showScanning(path);
      auto fileAccessError = [&] {
        state_.lists.Reset(kind);
        host::MessageBoxEx(services_, presentation_, services_.message("File access error", "5827"), host::kMbIconStop,
                           presentation_.explorerTitle);
      };
      std::optional<host::LibraryHeader> header = host::readLibraryHeader(path);
      std::optional<host::LibraryStamp> stamp = header ? host::stampOf(path, *header) : std::nullopt;
      // A header whose count cannot fit in the file (every object takes at least
      // a 16-byte table slot) is damaged: refuse it before sizing the arrays by it.
      auto damaged = [&] { return !header || header->count < 0 || (stamp && header->count > stamp->size / 16); };
      if (damaged()) {
        fileAccessError();
        return;
      }
      int32_t count = header->count;
      setPageCount(count);
      const bool reuse = reread == Reread::WhenChanged && count > 0 && previousSource && stamp &&
                         previousSource->path == path && previousSource->stamp == *stamp && previousCount == count;
      for (int retry = 0; count > 0 && !reuse && !readLibrary(kind, path, count); ++retry) {
        // Another process saving into the library changes the count between
        // the header read and the kernel's: the header is read again and the
        // listing retried, a few times, before the file is reported.
        const std::optional<host::LibraryHeader> again = host::readLibraryHeader(path);
        const std::optional<host::LibraryStamp> againStamp = again ? host::stampOf(path, *again) : std::nullopt;
        const bool changed = again && (again->count != count || (stamp && againStamp && *againStamp != *stamp));
        if (retry == kListingRetries || !changed) {
          fileAccessError();
          return;
        }
        header = again;
        stamp = againStamp;
        if (damaged()) {
          fileAccessError();
          return;
        }
        if (header->count != count) setPageCount(header->count);
        count = header->count;
      }
      if (count == 0) state_.lists.Reset(kind);
      if (count > 0 && stamp) sources_[k] = ListingSource{path, *stamp};
    }
    fillPage(kind, objectTag(kind, false, system));
    showFound(kind, state_.lists.UpperBound(kind));
  } catch (const std::exception&) {
    sources_[k].reset();
    state_.lists.Reset(kind);
  }
}

void LibraryListers::ListProject(int kind) {
  if (!isKindIndex(kind)) return;
  ListingScope scope(services_, link_);
  try {
    ForgetListingSources();
    startObjectListing(kind, true);
    showScanning(state_.view.currentLibrary);
    int32_t count = 0;
    switch (kind) {
      case kElementKind: count = readProjectElements(services_, state_.lists); break;
      case kSymbolKind: count = readProjectSymbols(services_, state_.lists, 0); break;
      case kPackageKind: count = readProjectSymbols(services_, state_.lists, 1); break;
      default: count = readProjectPadstacks(services_, presentation_, state_.lists); break;
    }
    setPageCount(count);
    fillPage(kind, objectTag(kind, true, false));
    showFound(kind, state_.lists.UpperBound(kind));
  } catch (const std::exception&) {
  }
}

void LibraryListers::Relist(Reread reread) {
  const ExplorerView& view = state_.view;
  const int kind = kindIndexOfTag(view.currentKindTag);
  if (kind < 0) return;
  if (!view.currentLibrary.empty()) {
    ListLibrary(kind, view.currentLibrary, reread);
  } else {
    ListProject(kind);
  }
}

}  // namespace kov::catalogue
