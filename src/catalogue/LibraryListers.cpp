/*
 * Fills the catalogue's list view with one of three listings: the library files of a kind, the
 * objects of one library file, or the objects of the project library. A library's objects are not
 * read up front. ListLibrary reads the file header for the count, gives the kind's listing a range
 * reader bound to the kernel and the header's sequence value, and prefetches only the current
 * page, retrying when another writer changes the file during the read. fillPage then builds the
 * page's items, or virtual rows for a large Show All listing, from that listing. sources_
 * remembers which file and stamp each kind's listing came from, so a WhenChanged re-list can keep
 * the listing without binding a new reader.
 */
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
#include "host/Conversions.h"
#include "host/ExplorerOptions.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/LibraryPaths.h"
#include "host/MessageBox.h"
#include "host/Presentation.h"
#include "kernel/Kernel.h"

namespace kov::catalogue {

namespace {

// A status text paired with the message id that services_.message looks it up under; kFoundTexts
// is indexed by kind, so its order must follow the kind indices.
struct FoundText {
  std::string_view text;
  std::string_view id;
};
constexpr std::array<FoundText, kKindCount> kFoundTexts = {{{" Element(s) found ", "60168"},
                                                            {" Symbol(s) found ", "3355 "},
                                                            {" Package(s) found ", "3340 "},
                                                            {" Padstack(s) found ", "5018 "}}};
// Indexed by kind like kFoundTexts; shown after the file count in ListLibraryFiles without going
// through services_.message.
constexpr std::array<std::string_view, kKindCount> kLibrariesFoundTexts = {
    " Element Libraries found ", " Symbol Libraries found ", " Package Libraries found ", " Padstack Libraries found "};

// Busy published for the whole listing; at every exit the default pointer
// comes back and the busy state goes.
class ListingScope {
 public:
  // Created at the top of ListLibrary and ListProject, before their try blocks, so early returns
  // and caught exceptions inside them still end the busy state.
  ListingScope(host::Services& services, const host::HostLink& link) : services_(services), link_(link) {
    PublishExplorerState(services_, link_, true, true);
  }
  ~ListingScope() {
    services_.desktop.setScreenPointer(controls::MousePointer::Default);
    host::PublishExplorerState(services_, link_, true, false);
  }
  // A copy would restore the pointer and publish the idle state a second time.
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
  // Every add between beginUpdate and endUpdate reaches the view as one update. The destructor
  // pairs them even when a fill returns early, as fillPage does for virtual rows.
  explicit ListFill(controls::ListModel& list) : list_(list) { list_.beginUpdate(); }
  ~ListFill() { list_.endUpdate(); }
  ListFill(const ListFill&) = delete;
  ListFill& operator=(const ListFill&) = delete;

 private:
  controls::ListModel& list_;
};

}  // namespace

// Only references are kept. The services, settings, presentation, link and everything State refers
// to must outlive the listers.
LibraryListers::LibraryListers(host::Services& services, const host::ExplorerSettings& settings,
                               const host::Presentation& presentation, const host::HostLink& link,
                               CatalogueControls controls, State state)
    : services_(services),
      settings_(settings),
      presentation_(presentation),
      link_(link),
      controls_(controls),
      state_(state) {}

// Forwards to host::libraryPathFor with the configured library directory; ListLibrary treats an
// empty result as a missing library.
std::optional<std::string> LibraryListers::LibraryPath(const std::string& fileName) const {
  return host::libraryPathFor(settings_.dirs.LibDir, fileName);
}

// Refresh is called before the && so every kind's box is refreshed even after an earlier one
// failed; the result is false if any one failed.
bool LibraryListers::RefreshFileLists() {
  bool ok = true;
  for (int kind = 0; kind < kKindCount; ++kind) {
    controls::FileListBox& box = state_.filLibs[static_cast<std::size_t>(kind)];
    box.setPath(settings_.dirs.LibDir);
    // Each box lists only the files matching its kind's pattern.
    box.setPattern(std::string(Kind(kind).pattern));
    ok = box.Refresh() && ok;
  }
  return ok;
}

void LibraryListers::status(const std::string& text) { controls_.staMessage.setPanelText(kStatusPanel, text); }

// captions and columns are matched by position, so columns needs at least as many entries as
// captions. shownColumns_ keeps them so ColumnResized can map a column position back to its
// ColumnWidths key.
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
  // A position past the shown columns, such as a resize reported after the columns changed, is
  // ignored.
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

// ListProject calls this too, because its reads replace the arrays' contents.
void LibraryListers::ForgetListingSources() {
  for (auto& source : sources_) source.reset();
}

// The file boxes and the paging texts are reset before the kind is checked, so an invalid kind
// still updates them but leaves the list untouched.
void LibraryListers::ListLibraryFiles(int kind) {
  RefreshFileLists();
  controls_.txtBrwse.setText("");
  controls_.txtPage.setText(services_.message("No Pagination...", "991480"));
  if (!isKindIndex(kind)) return;

  controls::ListModel& list = controls_.lvwLibList;
  services_.desktop.setScreenPointer(controls::MousePointer::Hourglass);
  // The single column is keyed as the kind's Files listing, so its width is kept apart from the
  // widths of the object columns.
  showColumns({"Library Name"}, {ColumnWidths::Column{kind, ColumnWidths::Listing::Files, 0}});
  list.clear();
  const LibraryKind& k = Kind(kind);
  const controls::FileListBox& box = state_.filLibs[static_cast<std::size_t>(kind)];
  {
    ListFill fill(list);
    for (const std::string& file : box.entries()) {
      // A null item from add gets no tag.
      if (controls::ListItem* item = list.add(libraryKey(kind, file), file, std::string(k.folderIcon))) {
        item->setTag(std::string(k.tag));
      }
    }
    // The project library item is always added last, after the files, and gets no tag.
    list.add(projectLibraryKey(kind), std::string(kProjectLibraryText), std::string(k.folderIcon));
  }
  services_.desktop.setScreenPointer(controls::MousePointer::Default);
  // The count is the box's file count, so the project library item is not included.
  status(formatCount(box.ListCount()) + std::string(kLibrariesFoundTexts[static_cast<std::size_t>(kind)]));
}

// Steps shared by every object listing: the list emptied, the columns of the
// kind's table.
void LibraryListers::startObjectListing(int kind, bool resetArray) {
  // ListLibrary passes false, keeping the array until it knows whether the old objects can be
  // reused.
  if (resetArray) state_.lists.listing(kind).reset();
  controls::ListModel& list = controls_.lvwLibList;
  list.clear();
  visibleColumns_.clear();
  std::vector<std::string> captions = {"Name"};
  std::vector<ColumnWidths::Column> columns = {ColumnWidths::Column{kind, ColumnWidths::Listing::Objects, 0}};
  const host::OptionTable& table = state_.options.columns[static_cast<std::size_t>(kind)];
  for (std::size_t e = 0; e < table.size(); ++e) {
    // Entries with value 0 are hidden. Entry numbers are 1-based table positions, so with entries
    // 1 and 3 shown, visibleColumns_ is {1, 3} and the columns are Name, entry 1, entry 3.
    if (table[e].value == 0) continue;
    const int entry = static_cast<int>(e + 1);
    captions.push_back(table[e].caption);
    columns.push_back(ColumnWidths::Column{kind, ColumnWidths::Listing::Objects, entry});
    visibleColumns_.push_back(entry);
  }
  showColumns(captions, std::move(columns));
}

// Pages round up, and an empty listing still has one page. With 100 per page, a total of 250 gives
// 2 + 1 = 3 pages, 200 gives 2, and 0 gives 0 + 1 = 1.
void LibraryListers::setPageCount(int32_t total) {
  ExplorerView& view = state_.view;
  const int32_t perPage = view.effectiveItemsPerPage();
  view.pageCount = total / perPage + ((total % perPage != 0 || total == 0) ? 1 : 0);
  // A current page past the new last page moves to the last page.
  if (view.currentPage > view.pageCount) view.currentPage = view.pageCount;
  state_.pagingBar.Update();
}

namespace {

// A reader of one library's name order for a listing taken at commit
// `sequence`: each range comes through the kernel's range read, description
// fields split for the entries read only.
template <class Record, class Info, class Call, class Fill>
RecordReader<Record> rangeReader(kernel::Kernel& kernel, std::string path, uint32_t sequence, Call call, Fill fill) {
  // The kernel is captured by reference, so it must outlive the listing. path, sequence, call and
  // fill are copied into the lambda.
  return [&kernel, path = std::move(path), sequence, call, fill](int32_t first, int32_t n, std::vector<Record>& out) {
    std::vector<Info> infos(static_cast<std::size_t>(n));
    uint32_t read = 0;
    // first is 1-based in the listing and is passed to the kernel as first - 1. The value the
    // kernel writes to read is compared with sequence below.
    const int32_t got = (kernel.*call)(path, first - 1, n, infos.data(), &read);
    // A negative result, or more entries than were asked for, fails the read outright.
    if (got < 0 || got > n) return RangeRead::Failed;
    out.resize(static_cast<std::size_t>(got));
    for (std::size_t i = 0; i < out.size(); ++i) {
      Record& record = out[i];
      record.Name = std::move(infos[i].name);
      // Every record carries the full library path as its Library field.
      record.Library = path;
      fill(record, infos[i].description);
    }
    // Fewer entries than the listing counted at the same commit cannot be.
    return read == sequence && got == n ? RangeRead::Read : RangeRead::Changed;
  };
}

}  // namespace

// Binds the kind's listing to a range reader. Symbols, packages and padstacks all read through
// E_GetSymbolInfoRange and differ only in how the description is split. Any kind other than the
// first three goes to the padstack listing.
void LibraryListers::listLazily(int kind, const std::string& path, int32_t count, uint32_t sequence) {
  ListingArrays& lists = state_.lists;
  kernel::Kernel& kernel = services_.kernel;
  using kernel::Kernel;
  using kernel::PartInfoRecord;
  using kernel::SymbolInfoRecord;
  switch (kind) {
    case kElementKind:
      lists.ElementList.readLazily(count, rangeReader<ElementRecord, PartInfoRecord>(
                                              kernel, path, sequence, &Kernel::E_GetPartInfoRange, fillElementFields));
      break;
    case kSymbolKind:
      lists.SymbolList.readLazily(count, rangeReader<SymbolRecord, SymbolInfoRecord>(
                                             kernel, path, sequence, &Kernel::E_GetSymbolInfoRange, fillSymbolFields));
      break;
    case kPackageKind:
      lists.PackageList.readLazily(
          count, rangeReader<PackageRecord, SymbolInfoRecord>(kernel, path, sequence, &Kernel::E_GetSymbolInfoRange,
                                                              fillPackageFields));
      break;
    default:
      lists.PadstackList.readLazily(
          count, rangeReader<PadstackRecord, SymbolInfoRecord>(kernel, path, sequence, &Kernel::E_GetSymbolInfoRange,
                                                               fillPadstackFields));
      break;
  }
}

// Show All spans every entry. Otherwise, with 100 per page, page 3 of 250 gives first (3-1)*100+1
// = 201 and last min(300, 250) = 250. Page 0 gives the empty range 1..0. The arithmetic is 64-bit
// so page times perPage cannot overflow, and first is clamped to INT32_MAX.
std::pair<int32_t, int32_t> LibraryListers::pageRange(int32_t total) const {
  const ExplorerView& view = state_.view;
  if (view.showAll) return {1, total};
  const int64_t perPage = view.effectiveItemsPerPage();
  const int64_t first = std::max<int64_t>(0, (static_cast<int64_t>(view.currentPage) - 1) * perPage) + 1;
  const int64_t last = std::min<int64_t>(static_cast<int64_t>(view.currentPage) * perPage, total);
  return {static_cast<int32_t>(std::min<int64_t>(first, INT32_MAX)), static_cast<int32_t>(last)};
}

void LibraryListers::fillPage(int kind, int32_t objectTag) {
  controls::ListModel& list = controls_.lvwLibList;
  services_.desktop.setScreenPointer(controls::MousePointer::Hourglass);
  // ListFill comes before clear, so the clearing and the refill reach the view as one update.
  ListFill fill(list);
  list.clear();

  const Listing& listing = state_.lists.listing(kind);
  const auto [first, last] = pageRange(listing.count());
  // Show All blanks the browse box and shows the all-pages text; otherwise both texts are left as
  // they are.
  if (state_.view.showAll) {
    controls_.txtBrwse.setText("");
    controls_.txtPage.setText("All Pages...");
  }
  // In other view styles the items get only the numeric tag and no sub-items.
  const bool report = list.viewStyle() == controls::ListViewStyle::Report;
  const std::string icon(Kind(kind).objectIcon);
  // What an item of entry `index` shows besides its key, text and icon.
  auto describe = [&listing, objectTag, report, columns = visibleColumns_](int32_t index, controls::ListItem& item) {
    item.setNumericTag(objectTag);
    if (!report) return;
    for (std::size_t c = 0; c < columns.size(); ++c)
      item.setSubItem(static_cast<int>(c + 1), listing.columnText(index, columns[c]));
  };
  // Under Show All first is 1, so last is the total count and rows.count covers every entry.
  if (state_.view.showAll && last - first + 1 > kShowAllFirstRead) {
    // Every object, more than a page: rows the list fills from the listing
    // as the view shows them.
    controls::VirtualRows rows;
    rows.count = static_cast<std::size_t>(last);
    rows.fill = [&listing, kind, icon, describe](std::size_t row, controls::ListItem& item) {
      // Rows are 0-based and listing entries are 1-based.
      const auto index = static_cast<int32_t>(row + 1);
      item.setKey(objectKey(kind, index));
      item.setText(listing.nameAt(index));
      item.setSmallIcon(icon);
      describe(index, item);
    };
    // Only object-level keys of this kind whose index lies in 1..count, and which objectKey spells
    // back exactly, map to a row. A key that parses to the same number in another spelling finds
    // no row.
    rows.indexOfKey = [kind, count = last](std::string_view key) -> std::optional<std::size_t> {
      const NodeKey parsed = NodeKey::Parse(std::string(key));
      if (parsed.level != kObjectLevel || parsed.kind() != kind) return std::nullopt;
      const int32_t index = host::stringToInt32(parsed.rest);
      if (index < 1 || index > count || objectKey(kind, index) != key) return std::nullopt;
      return static_cast<std::size_t>(index - 1);
    };
    list.setVirtualRows(std::move(rows));
    return;
  }
  // Page listing: items are made only for first..last, each filled from the listing.
  for (int32_t index = first; index <= last; ++index) {
    if (controls::ListItem* item = list.add(objectKey(kind, index), listing.nameAt(index), icon))
      describe(index, *item);
  }
}

void LibraryListers::showFound(int kind, int32_t total) {
  // kind must be a valid index; the callers check it before this is reached.
  const FoundText& found = kFoundTexts[static_cast<std::size_t>(kind)];
  status(formatCount(total) + services_.message(found.text, found.id));
}

// The previous source is taken out before anything can throw. The header count sizes the listing
// only after the damage check. The reuse test needs the same path, stamp and count and a
// WhenChanged request.
void LibraryListers::ListLibrary(int kind, const std::string& fileName, Reread reread) {
  if (!isKindIndex(kind)) return;
  const auto k = static_cast<std::size_t>(kind);
  ListingScope scope(services_, link_);
  try {
    // The array keeps its objects (and its memory) until the header tells
    // whether they can stay; nothing can look at it before then.
    const std::optional<ListingSource> previousSource = std::move(sources_[k]);
    // A std::optional that has been moved from still holds a value, so it is reset explicitly.
    sources_[k].reset();
    Listing& listing = state_.lists.listing(kind);
    // Taken while the array still holds the previous listing, for the reuse test below.
    const int32_t previousCount = listing.count();
    startObjectListing(kind, false);

    // A name that is no file of the library directory is missing there.
    const std::optional<std::string> joined = LibraryPath(fileName);
    const std::string path = joined.value_or(std::string());
    bool system = false;
    // A missing name or an unreadable file empties the listing and reports the library error. The
    // code still goes on to fill an empty page and show the found count.
    if (!joined || !host::canOpenForReading(path)) {
      listing.reset();
      host::ShowLibraryError(services_, presentation_, kErrorLibraryNotFound, joined ? path : fileName);
    } else {
      // system only changes the object tag given to the items.
      system = state_.systemLibraries.IsSystemLibrary(path, settings_.inHouse);
      showScanning(path);
      auto fileAccessError = [&] {
        listing.reset();
        host::MessageBoxEx(services_, presentation_, services_.message("File access error", "5827"), host::kMbIconStop,
                           presentation_.explorerTitle);
      };
      std::optional<host::LibraryHeader> header = host::readLibraryHeader(path);
      std::optional<host::LibraryStamp> stamp = header ? host::stampOf(path, *header) : std::nullopt;
      // A header whose count cannot fit in the file (every object takes at least
      // a 16-byte table slot) is damaged: refuse it before sizing the arrays by it.
      auto damaged = [&] { return !header || header->count < 0 || (stamp && header->count > stamp->size / 16); };
      // A header count of 1000 in a 12000-byte file exceeds 12000 / 16 = 750 and is refused.
      if (damaged()) {
        fileAccessError();
        return;
      }
      int32_t count = header->count;
      setPageCount(count);
      // Reuse keeps the lazily read listing and its kept blocks; an empty library is never reused.
      bool reuse = reread == Reread::WhenChanged && count > 0 && previousSource && stamp &&
                   previousSource->path == path && previousSource->stamp == *stamp && previousCount == count;
      // The listing reads the library a range at a time, as of the commit the
      // header was read at; the page shown is read now.
      auto readPage = [&] {
        // header->offset12 is the sequence that the reader compares each range's commit value
        // against.
        if (!reuse) listLazily(kind, path, count, static_cast<uint32_t>(header->offset12));
        const auto [first, last] = pageRange(count);
        // Show All prefetches at most kShowAllFirstRead entries from the first. A false result
        // means a range read failed or the library changed.
        return listing.prefetch(first, state_.view.showAll ? std::min(last, first + kShowAllFirstRead - 1) : last);
      };
      // The loop body runs only for a non-empty library whose page could not be read.
      for (int retry = 0; count > 0 && !readPage(); ++retry) {
        // After any failed read a new reader is bound, even if the old listing qualified for
        // reuse.
        reuse = false;
        // Another process saving into the library changes the count between
        // the header read and the kernel's: the header is read again and the
        // listing retried, a few times, before the file is reported.
        const std::optional<host::LibraryHeader> again = host::readLibraryHeader(path);
        const std::optional<host::LibraryStamp> againStamp = again ? host::stampOf(path, *again) : std::nullopt;
        // Only a changed count or stamp leads to another try; an unchanged header ends the tries
        // with the access error. When either stamp is missing, only the count is compared.
        const bool changed = again && (again->count != count || (stamp && againStamp && *againStamp != *stamp));
        // retry starts at 0, so the page is read at most kListingRetries + 1 times before the
        // error shows.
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
        // The page count follows the new count before the next try.
        if (header->count != count) setPageCount(header->count);
        count = header->count;
      }
      // A library with no objects leaves the listing in its reset state.
      if (count == 0) listing.reset();
      // A source is recorded only for a listing that was actually read, and only when there is a
      // stamp to compare against next time.
      if (count > 0 && stamp) sources_[k] = ListingSource{path, *stamp};
    }
    // Reached after a successful read and after the missing-library report; the access-error paths
    // return without filling the page.
    fillPage(kind, objectTag(kind, false, system));
    showFound(kind, listing.count());
  } catch (const std::exception&) {
    sources_[k].reset();
    state_.lists.listing(kind).reset();
  }
}

// The project readers fill the arrays directly, so the kept sources are forgotten and the array is
// reset first.
void LibraryListers::ListProject(int kind) {
  if (!isKindIndex(kind)) return;
  ListingScope scope(services_, link_);
  // Exceptions are swallowed here; the list keeps whatever was filled before the throw.
  try {
    ForgetListingSources();
    startObjectListing(kind, true);
    showScanning(state_.view.currentLibrary);
    int32_t count = 0;
    switch (kind) {
      case kElementKind: count = readProjectElements(services_, state_.lists); break;
      // One reader serves both symbols and packages, told apart by its third argument.
      case kSymbolKind: count = readProjectSymbols(services_, state_.lists, 0); break;
      case kPackageKind: count = readProjectSymbols(services_, state_.lists, 1); break;
      default: count = readProjectPadstacks(services_, presentation_, state_.lists); break;
    }
    // The page count comes from the reader's result, while the found text shows the listing's own
    // count.
    setPageCount(count);
    fillPage(kind, objectTag(kind, true, false));
    showFound(kind, state_.lists.listing(kind).count());
  } catch (const std::exception&) {
  }
}

// The kind comes from the current kind tag, and a tag of no kind does nothing. A non-empty current
// library is relisted through ListLibrary with the caller's Reread; otherwise the project library
// is read again.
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
