/*
 * Lists one library, or the project library, the way the explorer would, and prints the page as
 * tab-separated lines. runWorkspaceList opens the session, loading the design only when the
 * project library is named. It turns the request into a node key and overrides the paging options
 * from the profile. It then switches to the report view and clicks the node, and reads the header
 * facts and rows back from the catalogue's view and list control.
 */
#include "WorkspaceList.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <ostream>

#include "WorkspaceSession.h"
#include "catalogue/CatalogueControls.h"
#include "catalogue/ExplorerCatalogue.h"
#include "catalogue/LibraryKinds.h"
#include "controls/TextNoCase.h"
#include "host/BatchDesktop.h"
#include "host/Conversions.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "host/Settings.h"
#include "kernel/RealKernel.h"

namespace kovlib {

namespace fs = std::filesystem;
using namespace kov::catalogue;

namespace {

// Tabs and line breaks would break the line format.
std::string field(std::string text) {
  // Each tab, CR or LF becomes a space, so "a\tb" prints as "a b" and stays one field.
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Out-of-range values are clamped rather than wrapped: 5000000000 becomes 2147483647.
int32_t toInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The node key the explorer would click for the request; "" with the reason.
std::string nodeKeyFor(const WorkspaceListOptions& o, const std::string& libDir, std::string& why) {
  // The library can be named in three forms: an existing node key containing '|', the
  // project-library text together with a kind tag, or a library file name.
  if (o.library.find('|') != std::string::npos) {
    const NodeKey key = NodeKey::Parse(o.library);
    if (key.kind() < 0 || (key.level != kLibraryLevel && key.level != kProjectLevel)) {
      why = o.library + " is not the key of a library or project library";
      return {};
    }
    // The key is rebuilt from its parsed kind and rest rather than passed through as given.
    if (key.level == kProjectLevel) return projectLibraryKey(key.kind());
    return libraryKey(key.kind(), key.rest);
  }
  if (kov::controls::equalsNoCase(o.library, kProjectLibraryText)) {
    const int kind = kindIndexOfTag(o.kind);
    if (kind < 0) {
      why = "unknown kind " + o.kind + " (PART, SYM, PKG or PAD)";
      return {};
    }
    return projectLibraryKey(kind);
  }
  const int kind = kindIndexOfFileName(o.library);
  if (kind < 0) {
    why = o.library + " is not a library file name (.PART, .SYMBOL, .PACKAGE or .PADSTACK)";
    return {};
  }
  // The name as the library folder lists it, as the explorer's tree does.
  kov::controls::FileListBox box(libDir, std::string(Kind(kind).pattern));
  // The name is matched without regard to case against the folder's listing, and the listed
  // spelling goes into the key: "resistor.part" finds "RESISTOR.PART".
  box.Refresh();
  for (const std::string& entry : box.entries()) {
    if (kov::controls::equalsNoCase(entry, o.library)) return libraryKey(kind, entry);
  }
  why = "no library " + o.library + " in " + libDir;
  return {};
}

// The request names a project library: its objects are those of the design.
bool namesProjectLibrary(const WorkspaceListOptions& o) {
  // Mirrors the first two forms of nodeKeyFor, so the design is loaded only when the project
  // library is named.
  if (o.library.find('|') != std::string::npos) return NodeKey::Parse(o.library).level == kProjectLevel;
  return kov::controls::equalsNoCase(o.library, kProjectLibraryText);
}

}  // namespace

int runWorkspaceList(const WorkspaceListOptions& o, std::ostream& out, std::ostream& err) {
  WorkspaceSession session(err, "list");
  std::string why;
  const auto design = namesProjectLibrary(o) ? WorkspaceSession::Design::Load : WorkspaceSession::Design::Skip;
  if (!session.open(o.workspace, why, design)) {
    err << "kovlib: list: " << why << "\n";
    return 1;
  }
  kov::host::BatchDesktop& desktop = session.desktop;
  kov::host::Services& services = session.services;
  kov::host::ExplorerSettings& settings = session.settings;
  kov::host::Presentation& presentation = session.presentation;
  kov::host::HostLink& link = session.link;

  // An empty key means a request nodeKeyFor could not resolve; this exits with 2, while a failed
  // session open exits with 1.
  const std::string key = nodeKeyFor(o, settings.dirs.LibDir, why);
  if (key.empty()) {
    err << "kovlib: list: " << why << "\n";
    return 2;
  }

  OwnedCatalogueControls controls;
  ExplorerCatalogue catalogue(services, settings, presentation, link, controls.refs());
  catalogue.FillSyslibs();
  catalogue.LoadExplorerOptions();
  kov::host::OptionTable& general = catalogue.options.general;
  // Using --all or a page size of 0 selects show-all. A positive size selects pages of that size,
  // and a negative one keeps the profile's settings. The resize makes sure the entries written
  // here exist.
  if (o.all || o.perPage == 0) {
    general.resize(std::max<std::size_t>(general.size(), 1));
    general[0].value = kov::host::kDisplayModeAll;
  } else if (o.perPage > 0) {
    general.resize(std::max<std::size_t>(general.size(), 2));
    general[0].value = kov::host::kDisplayModePages;
    general[1].value = toInt32(o.perPage);
  }
  // The report view: every visible column gets its field.
  catalogue.SetListStyle(3);
  catalogue.view.currentPage = toInt32(o.page);
  // Messages answered by the desktop are counted before and after the click. Any new message means
  // the lister failed, and the command exits with 1 without printing a listing.
  const int before = desktop.answered();
  catalogue.NodeClick(key);
  // The listers report what went wrong in a message and list nothing: the
  // message is all there is to show.
  if (desktop.answered() != before) return 1;

  const NodeKey parsed = NodeKey::Parse(key);
  const ExplorerView& view = catalogue.view;
  const kov::controls::ListModel& list = controls.lvwLibList;
  out << "Library " << field(parsed.rest) << "\n";
  out << "Objects " << catalogue.lists.listing(parsed.kind()).count() << "\n";
  // With show-all the current page is not printed, only the page count.
  if (view.showAll)
    out << "Page all of " << view.pageCount << "\n";
  else
    out << "Page " << view.currentPage << " of " << view.pageCount << "\n";
  out << "Columns " << list.columnCount();
  for (const kov::controls::ListColumn& column : list.columns()) out << "\t" << field(column.caption);
  out << "\n";
  for (std::size_t index = 0; index < list.count(); ++index) {
    const kov::controls::ListItem& item = list.item(index);
    // Each row starts with the item key and the item text, which fills column 0. The other columns
    // come from columnText starting at 1, so each row has one field more than there are columns.
    out << field(item.key()) << "\t" << field(item.text());
    for (int column = 1; column < list.columnCount(); ++column) out << "\t" << field(item.columnText(column));
    out << "\n";
  }
  return 0;
}

}  // namespace kovlib
