/*
 * Keeps an in-memory design and the library files around it behind one kernel-style call surface.
 * Design objects, maps and the database all take numbers from one counter. Maps keep their entries
 * by sequence number, so an OM_Search walk resumes from a saved position even after entries are
 * removed. Library objects move in three steps: E_OpenLibrary gives a handle, E_OpenLibToRead
 * picks an object, and D_LoadDevice or S_LoadSymbol brings it into the design; saving needs
 * E_OpenLibToWrite to set the one write target first. Drawing uses the object's placement from
 * S_SetCompLocation and the padstacks from S_SetPadLocation, and paints only between G_OpenDC and
 * G_CloseDC.
 */
#include "kernel/RealKernel.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/LibraryFile.h"
#include "kernel/ObjectDrawing.h"
#include "kernel/PadstackLibraries.h"

namespace kov::kernel {
namespace {

// Upper-cases a copy byte by byte; the cast to unsigned char keeps bytes above 127 from reaching
// toupper as negative values.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Case-blind equality, so "R1" matches "r1"; the length test comes first, so std::equal never
// reads past the end of b.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Orders keys without case, so "Vcc" and "VCC" are one key in the shared strings and in
// placedPadstacks; each comparison builds two upper-case copies.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return upper(a) < upper(b); }
};

// Every call runs inside this guard: nothing thrown inside the kernel reaches the caller.
template <class R, class F>
R guarded(R fail, F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    // catch (...) also turns std::bad_variant_access from the std::get calls and allocation
    // failures into the fail value.
    return fail;
  }
}

// The preview's numbers: an element's symbols (-73000 down to kTempSymbolFurthest) and three further objects.
bool isReserved(int32_t n) {
  // OM_Add refuses these numbers; besides 0 they are the only numbers S_LoadSymbol and
  // S_CreateSymbol accept; and OM_Delete frees them without checking that the map holds them.
  return (n <= kTempSymbol0 && n >= kTempSymbolFurthest) || n == kTempObject0 || n == kTempObject1 || n == kTempObject2;
}

// E_SysTable hands out the help table only for this table number.
constexpr int32_t kHelpTable = 12;
constexpr size_t kHelpTableSize = 2048;
// The mode is an int32_t at byte 2044, so its four bytes end exactly at the table's 2048th byte.
constexpr size_t kHelpModeOffset = 2044;

// The order of these values fixes bit(): Element is bit 0 and LayComp is bit 7, and Map::accepts
// depends on it, so reordering changes which maps take which objects.
enum class OType { Element, Symbol, Package, Padstack, Sheet, Page, SchComp, LayComp };

// Turns a type into the public mask constant that O_Mask reports and the OM_Search calls test;
// this is separate from the internal bit().
int32_t maskOf(OType t) {
  switch (t) {
    case OType::Element: return kMaskElement;
    case OType::Symbol: return kMaskSymbol;
    case OType::Package: return kMaskPackage;
    case OType::Padstack: return kMaskPadstack;
    case OType::Sheet: return kMaskSheet;
    case OType::Page: return kMaskPage;
    case OType::SchComp: return kMaskSchComponent;
    case OType::LayComp: return kMaskLayComponent;
  }
  // Reached only for a value outside the enumeration.
  return 0;
}

// Any library kind not listed falls back to Symbol.
OType typeOf(const LibObject& o) {
  switch (kindOf(o)) {
    case ObjectKind::Element: return OType::Element;
    case ObjectKind::Symbol: return OType::Symbol;
    case ObjectKind::Package: return OType::Package;
    case ObjectKind::Padstack: return OType::Padstack;
  }
  return OType::Symbol;
}

// One numbered design object; which fields are used depends on type, as the notes below give.
struct Obj {
  OType type = OType::Symbol;
  std::optional<LibObject> lib;  // library objects
  std::string name;              // sheets and pages
  SchComponent sch;              // schematic components
  LayComponent lay;              // layout components
  bool wrapsPadstack = false;    // temporary symbol made from a padstack
  int32_t owner = 0;             // sheet: parent sheet; page, schematic component: its sheet
  int32_t map = 0;               // sheet: its component map; package: its padstack map
  std::vector<int32_t> pages;    // sheet
  int32_t curPage = 0;           // sheet, 1-based, 0 without pages
  std::vector<int32_t> inMaps;   // maps holding this object
  // drawing: where the object is placed, the padstacks S_SetPadLocation found
  // for its pads (by name without case), and the padstack a temporary symbol wraps
  Placement place;
  bool padsPlaced = false;
  std::map<std::string, Padstack, NoCaseLess> placedPadstacks;
  std::optional<Padstack> wrapped;

  // Returns a reference so that O_Rename can assign through it; library objects give the name
  // member of whichever variant they hold, and components give their reference.
  std::string& nameRef() {
    if (lib) return std::visit([](auto& v) -> std::string& { return v.name; }, *lib);
    if (type == OType::SchComp) return sch.ref;
    if (type == OType::LayComp) return lay.ref;
    return name;
  }
  // The static empty string keeps the returned reference valid for objects without a library part,
  // because S_ReadSymbol keeps its c_str() pointer.
  const std::string& description() const {
    static const std::string kEmpty;
    return lib ? descriptionOf(*lib) : kEmpty;
  }
};

// An ordered collection; positions are sequence numbers, so removing entries
// never moves the entries a walk has still to visit.
struct Map {
  // addTo refuses any object whose type bit is not set here.
  uint32_t accepts = 0;  // bit per OType
  // Sequence number to object number, in insertion order; seqOf is the reverse index for
  // membership tests and removal.
  std::map<int32_t, int32_t> bySeq;
  std::unordered_map<int32_t, int32_t> seqOf;
  // Sequence numbers only grow, so an object removed and added again goes to the end of the walk.
  int32_t nextSeq = 2;  // position 1 is "before the first entry"
};

// For example, Padstack is the fourth value, so it gives 1u << 3 == 8.
uint32_t bit(OType t) { return 1u << static_cast<unsigned>(t); }

// A drawing context: the caller's surface and the picture it shows.
struct DrawContext {
  // The caller's surface, which the context does not own; G_GetDC rejects null.
  DrawSurface* surface = nullptr;
  // A kernel colour index from 0 to 127, checked by G_ChangeBackgroundColor and applied at the
  // next G_OpenDC.
  int32_t background = kColourPreviewBackground;
  ViewTransform view;
  bool hasView = false;  // a picture was opened
  bool open = false;     // begun and not ended
};

// One open library: a read handle when opened with mode 0, a write handle with mode -1.
struct LibHandle {
  std::unique_ptr<LibraryFile> file;
  bool write = false;
  std::string readName;             // the object to load, set by E_OpenLibToRead
  std::optional<LibObject> opened;  // a reader's object, taken by E_OpenLibToRead
};

}  // namespace

// All kernel state: shared strings, library handles, the open design and the drawing contexts.
struct RealKernel::Impl {
  // shared strings and tables
  std::map<std::string, std::string, NoCaseLess> strings;
  // Zero-filled at start; E_SysTable returns a pointer into it, and setHelpMode writes the mode
  // into its tail.
  std::array<unsigned char, kHelpTableSize> helpTable{};
  HelpDisplay helpDisplay;

  // library handles
  std::map<int32_t, LibHandle> handles;
  // Readers closed lately, newest first, kept open for the next open of the
  // same library (a run of transfers opens the same few libraries per object).
  std::deque<std::unique_ptr<LibraryFile>> idleReaders;
  // At most four idle readers are kept; the oldest is dropped first.
  static constexpr size_t kIdleReaders = 4;
  // Starts at 1 and only grows, so 0 can mean failure and a closed handle's number is not given
  // out again.
  int32_t nextHandle = 1;
  // The single write target across all handles, set by E_OpenLibToWrite; 0 means none.
  int32_t writeHandle = 0;
  std::string writeName;

  // the open design
  int32_t nextNumber = 1;
  // 0 while no design is open; loads, creations and layer calls check it before acting.
  int32_t database = 0;
  std::string designName;
  std::map<int32_t, std::unique_ptr<Obj>> objects;
  std::map<int32_t, Map> maps;
  // Set by open() and cleared by close(); a map number of 0 finds no map, so walks over it are
  // empty.
  int32_t deviceMap = 0, symbolMap = 0, padstackMap = 0, hierarchyMap = 0, layCompMap = 0;
  // The current sheet, device and symbol; freeObj clears them when their object goes.
  int32_t curSheet = 0;
  int32_t curDevice = 0;
  int32_t curSymbol = 0;

  // drawing
  LayerTable layers;                        // the open design's
  // Kept so that snapshot() writes back settings even for layers the layer table lacks.
  std::vector<LayerSetting> layerSettings;  // as the design file gave them
  std::map<int32_t, DrawContext> contexts;
  int32_t nextContext = 1;
  PadstackLibraries padstackLibraries;

  // --- objects and maps

  Obj* obj(int32_t n) {
    auto it = objects.find(n);
    return it == objects.end() ? nullptr : it->second.get();
  }
  // The object only when its type is one of those listed; otherwise null.
  Obj* objOf(int32_t n, std::initializer_list<OType> types) {
    Obj* o = obj(n);
    if (!o) return nullptr;
    for (OType t : types)
      if (o->type == t) return o;
    return nullptr;
  }
  // Symbols, packages and padstacks all count as symbols for the S_ calls.
  Obj* symbolObj(int32_t n) { return objOf(n, {OType::Symbol, OType::Package, OType::Padstack}); }
  Map* mapOf(int32_t n) {
    auto it = maps.find(n);
    return it == maps.end() ? nullptr : &it->second;
  }

  // Map numbers come from the same counter as object numbers, so numbers from the counter never
  // collide.
  int32_t newMap(uint32_t accepts) {
    int32_t n = nextNumber++;
    maps[n].accepts = accepts;
    return n;
  }

  // With a number given, assignment destroys whatever object held it; placeReserved frees that
  // object first so that it leaves its maps.
  int32_t newObj(std::unique_ptr<Obj> o, int32_t number = 0) {
    int32_t n = number != 0 ? number : nextNumber++;
    objects[n] = std::move(o);
    return n;
  }

  // Adding a member a second time changes nothing and returns true; the map's number is recorded
  // in inMaps so that dropMap and freeObj can detach it later.
  bool addTo(int32_t mapNo, int32_t objNo) {
    Map* m = mapOf(mapNo);
    Obj* o = obj(objNo);
    if (!m || !o || !(m->accepts & bit(o->type))) return false;
    if (m->seqOf.count(objNo)) return true;
    int32_t seq = m->nextSeq++;
    m->bySeq[seq] = objNo;
    m->seqOf[objNo] = seq;
    o->inMaps.push_back(mapNo);
    return true;
  }

  // Leaves the object's inMaps alone; freeObj clears that list itself, and S_SymbolPadStackMap
  // erases the entry by hand.
  void removeFrom(int32_t mapNo, int32_t objNo) {
    Map* m = mapOf(mapNo);
    if (!m) return;
    auto it = m->seqOf.find(objNo);
    if (it == m->seqOf.end()) return;
    m->bySeq.erase(it->second);
    m->seqOf.erase(it);
  }

  // Detaches every member and then deletes the map; the member objects themselves stay.
  void dropMap(int32_t mapNo) {
    Map* m = mapOf(mapNo);
    if (!m) return;
    for (auto& [seq, o] : m->bySeq) {
      (void)seq;
      if (Obj* x = obj(o)) std::erase(x->inMaps, mapNo);
    }
    maps.erase(mapNo);
  }

  // Frees an object and everything that belongs only to it.
  void freeObj(int32_t n) {
    // Unknown numbers are ignored, so freeing twice is harmless.
    Obj* o = obj(n);
    if (!o) return;
    // Leaves every map first, so no walk meets a number whose object is gone.
    for (int32_t m : o->inMaps) removeFrom(m, n);
    o->inMaps.clear();
    if (o->type == OType::Sheet) {
      // Pages sit in no map, so erasing them is enough.
      for (int32_t p : o->pages) objects.erase(p);
      // Component numbers are copied out first, because dropMap deletes the map being walked; each
      // component is then freed in turn.
      if (Map* cm = mapOf(o->map)) {
        std::vector<int32_t> comps;
        for (auto& [seq, c] : cm->bySeq) {
          (void)seq;
          comps.push_back(c);
        }
        dropMap(o->map);
        for (int32_t c : comps) freeObj(c);
      }
      // Child sheets move up to this sheet's parent.
      for (auto& [num, x] : objects)
        if (x->type == OType::Sheet && x->owner == n) x->owner = o->owner;
    } else if (o->map) {
      // Any other object's own map, such as a package's padstack map, is dropped; the padstacks in
      // it stay in the design.
      dropMap(o->map);
    }
    objects.erase(n);
    if (curDevice == n) curDevice = 0;
    if (curSymbol == n) curSymbol = 0;
    // A freed current sheet is replaced by the first sheet left in the hierarchy, or 0 when none
    // are left.
    if (curSheet == n) {
      curSheet = 0;
      if (Map* h = mapOf(hierarchyMap); h && !h->bySeq.empty()) curSheet = h->bySeq.begin()->second;
    }
  }

  // The design's padstack of that name (no case), 0 when it holds none.
  int32_t designPadstack(const std::string& name) {
    // Linear scan in map order, so with duplicate names the earliest added padstack wins.
    Map* m = mapOf(padstackMap);
    if (!m) return 0;
    for (auto& [seq, o] : m->bySeq) {
      (void)seq;
      if (sameName(obj(o)->nameRef(), name)) return o;
    }
    return 0;
  }
  // Scans the symbol map and skips symbols and padstacks, returning the first package whose name
  // matches.
  int32_t designPackage(const std::string& name) {
    Map* m = mapOf(symbolMap);
    if (!m) return 0;
    for (auto& [seq, o] : m->bySeq) {
      (void)seq;
      Obj* x = obj(o);
      if (x->type == OType::Package && sameName(x->nameRef(), name)) return o;
    }
    return 0;
  }

  // Adds a library object to the design's maps under a fresh number.
  int32_t addLibObject(LibObject lib) {
    // Elements go into the device map; everything else goes into the symbol map, and padstacks
    // also into the padstack map.
    auto o = std::make_unique<Obj>();
    o->type = typeOf(lib);
    o->lib = std::move(lib);
    OType t = o->type;
    int32_t n = newObj(std::move(o));
    if (t == OType::Element) {
      addTo(deviceMap, n);
    } else {
      addTo(symbolMap, n);
      if (t == OType::Padstack) addTo(padstackMap, n);
    }
    return n;
  }

  // Places an object under a reserved number, freeing what was held there.
  int32_t placeReserved(int32_t number, std::unique_ptr<Obj> o) {
    // The new object joins no map, so map walks and snapshot() never see it.
    freeObj(number);
    return newObj(std::move(o), number);
  }

  // Handles, shared strings, drawing contexts and idle readers survive; nextNumber is not reset,
  // so numbers from an earlier design are not reused.
  void close() {
    objects.clear();
    maps.clear();
    database = deviceMap = symbolMap = padstackMap = hierarchyMap = layCompMap = 0;
    curSheet = curDevice = curSymbol = 0;
    designName.clear();
    layers = LayerTable{};
    layerSettings.clear();
  }

  // The count is capped at kMaxLayers, so a larger count never reads past the entries array.
  const LayerEntry* layer(int32_t number) const {
    for (int32_t i = 0; i < std::min(layers.count, kMaxLayers); ++i)
      if (layers.entries[static_cast<size_t>(i)].number == number) return &layers.entries[static_cast<size_t>(i)];
    return nullptr;
  }
  // The writable lookup reuses the const search.
  LayerEntry* layer(int32_t number) { return const_cast<LayerEntry*>(std::as_const(*this).layer(number)); }

  // Closes any open design, then builds the maps, library objects, sheets, pages, components and
  // layout; it returns the new database number.
  int32_t open(const DesignData& d) {
    close();
    database = nextNumber++;
    designName = d.name;
    deviceMap = newMap(bit(OType::Element));
    symbolMap = newMap(bit(OType::Symbol) | bit(OType::Package) | bit(OType::Padstack));
    padstackMap = newMap(bit(OType::Padstack));
    hierarchyMap = newMap(bit(OType::Sheet));
    layCompMap = newMap(bit(OType::LayComp));
    for (const auto& e : d.elements) addLibObject(e);
    for (const auto& s : d.symbols) addLibObject(s);
    for (const auto& p : d.packages) addLibObject(p);
    for (const auto& p : d.padstacks) addLibObject(p);
    std::vector<int32_t> sheetNumbers;
    for (const Sheet& s : d.sheets) {
      auto o = std::make_unique<Obj>();
      o->type = OType::Sheet;
      o->name = s.name;
      // Each sheet gets its own map that accepts only schematic components.
      o->map = newMap(bit(OType::SchComp));
      int32_t sn = newObj(std::move(o));
      sheetNumbers.push_back(sn);
      addTo(hierarchyMap, sn);
      Obj* so = obj(sn);
      for (const std::string& page : s.pages) {
        auto p = std::make_unique<Obj>();
        p->type = OType::Page;
        p->name = page;
        p->owner = sn;
        so->pages.push_back(newObj(std::move(p)));
      }
      // A sheet with pages starts on page 1; without pages curPage stays 0.
      so->curPage = so->pages.empty() ? 0 : 1;
      for (const SchComponent& c : s.components) {
        auto co = std::make_unique<Obj>();
        co->type = OType::SchComp;
        co->sch = c;
        co->owner = sn;
        addTo(so->map, newObj(std::move(co)));
      }
    }
    // Parents are linked only after every sheet has a number, because a parent may come later in
    // the list; an index out of range or pointing at the sheet itself leaves owner 0.
    for (size_t i = 0; i < d.sheets.size(); ++i) {
      int32_t p = d.sheets[i].parent;
      if (p >= 0 && static_cast<size_t>(p) < d.sheets.size() && static_cast<size_t>(p) != i)
        obj(sheetNumbers[i])->owner = sheetNumbers[static_cast<size_t>(p)];
    }
    for (const LayComponent& c : d.layout) {
      auto co = std::make_unique<Obj>();
      co->type = OType::LayComp;
      co->lay = c;
      addTo(layCompMap, newObj(std::move(co)));
    }
    curSheet = sheetNumbers.empty() ? 0 : sheetNumbers.front();
    // Layers start from the default table; only the visibility of matching layers is taken from
    // the file.
    layers = defaultLayerTable();
    layerSettings = d.layers;
    // Settings for layers the kernel does not know are kept for the file, not applied.
    for (const LayerSetting& l : d.layers)
      if (LayerEntry* e = layer(l.number)) e->visible = l.visible;
    return database;
  }

  // Read-only walk in sequence order; objects.at throws when a map still names a freed object.
  template <class F>
  void eachIn(int32_t mapNo, F&& f) const {
    auto it = maps.find(mapNo);
    if (it == maps.end()) return;
    for (auto& [seq, o] : it->second.bySeq) {
      (void)seq;
      f(*objects.at(o));
    }
  }

  // The reverse of open(): returns an empty DesignData when no design is open.
  DesignData snapshot() const {
    DesignData d;
    if (!database) return d;
    d.name = designName;
    eachIn(deviceMap, [&](const Obj& o) { d.elements.push_back(std::get<Element>(*o.lib)); });
    eachIn(symbolMap, [&](const Obj& o) {
      if (o.type == OType::Symbol) d.symbols.push_back(std::get<Symbol>(*o.lib));
      if (o.type == OType::Package) d.packages.push_back(std::get<Package>(*o.lib));
      if (o.type == OType::Padstack) d.padstacks.push_back(std::get<Padstack>(*o.lib));
    });
    std::vector<int32_t> sheetOrder;
    // Sheet order comes from the hierarchy map, and each parent is stored as its index in that
    // order; a parent outside the map gives -1.
    for (auto& [seq, s] : maps.at(hierarchyMap).bySeq) {
      (void)seq;
      sheetOrder.push_back(s);
    }
    for (int32_t sn : sheetOrder) {
      const Obj& so = *objects.at(sn);
      Sheet s;
      s.name = so.name;
      auto pi = std::find(sheetOrder.begin(), sheetOrder.end(), so.owner);
      s.parent = pi == sheetOrder.end() ? -1 : static_cast<int32_t>(pi - sheetOrder.begin());
      for (int32_t p : so.pages) s.pages.push_back(objects.at(p)->name);
      eachIn(so.map, [&](const Obj& c) { s.components.push_back(c.sch); });
      d.sheets.push_back(std::move(s));
    }
    eachIn(layCompMap, [&](const Obj& c) { d.layout.push_back(c.lay); });
    // Settings are given back as loaded, with visibility updated from the current layer table.
    d.layers = layerSettings;
    for (LayerSetting& l : d.layers)
      if (const LayerEntry* e = layer(l.number)) l.visible = e->visible;
    return d;
  }

  // Next entry after `position` that passes `test`.
  template <class F>
  int32_t search(int32_t mapNo, int32_t& position, F&& test) {
    // upper_bound skips the entry at position itself: from position 1 the walk starts at sequence
    // 2, and a match at 5 sets position to 5, so the next call begins after it.
    Map* m = mapOf(mapNo);
    if (!m) return 0;
    for (auto it = m->bySeq.upper_bound(position); it != m->bySeq.end(); ++it) {
      if (test(*obj(it->second))) {
        position = it->first;
        return it->second;
      }
    }
    return 0;
  }

  // --- library handles

  // A reader of `path` kept from an earlier handle, when it still reads a
  // library of type `t` there.
  std::unique_ptr<LibraryFile> idleReader(const std::string& path, LibType t) {
    // Takes the matching reader out of the idle cache; the caller opens a fresh file when this
    // gives null.
    return takeReader(idleReaders, path, t);
  }
  // Removes the first reader with exactly this path and type; when reuse() fails, that reader is
  // destroyed and null is returned rather than trying further ones.
  static std::unique_ptr<LibraryFile> takeReader(std::deque<std::unique_ptr<LibraryFile>>& readers,
                                                 const std::string& path, LibType t) {
    for (auto it = readers.begin(); it != readers.end(); ++it) {
      if ((*it)->path() != path || (*it)->type() != t) continue;
      std::unique_ptr<LibraryFile> file = std::move(*it);
      readers.erase(it);
      return file->reuse() ? std::move(file) : nullptr;
    }
    return nullptr;
  }

  // Null for any handle not open.
  LibHandle* handle(int32_t h) {
    auto it = handles.find(h);
    return it == handles.end() ? nullptr : &it->second;
  }

  // The object opened to read on a handle, loaded from its library.
  std::optional<LibObject> loadOpened(int32_t h) {
    // A read handle hands over the object E_OpenLibToRead loaded, once; a write handle, or a
    // second load, reads the library again by readName.
    LibHandle* lh = handle(h);
    if (!lh || lh->readName.empty()) return std::nullopt;
    if (lh->opened) return std::exchange(lh->opened, std::nullopt);  // a second load reads again
    return lh->file->load(lh->readName);
  }

  // Saves a design object into the current write target under the target's name.
  int32_t saveToTarget(int32_t number, bool element) {
    // Elements go only to element libraries and the other kinds only to symbol libraries; the copy
    // takes the target's name, so the design object keeps its own.
    Obj* o = element ? objOf(number, {OType::Element}) : symbolObj(number);
    LibHandle* lh = handle(writeHandle);
    if (!o || !o->lib || !lh || !lh->write || writeName.empty()) return 0;
    if (lh->file->type() != (element ? LibType::Element : LibType::Symbol)) return 0;
    LibObject copy = *o->lib;
    setName(copy, writeName);
    return lh->file->save(writeName, copy) ? 1 : 0;
  }

  // All or nothing: count must equal the library's entry count exactly, so 4 records for a 5-entry
  // library returns 0 and fills nothing.
  template <class Rec, class Fill>
  int32_t info(const std::string& path, LibType type, int32_t count, Rec* records, Fill&& fill) {
    // A count of zero needs no buffer.
    if (count < 0 || (count > 0 && !records)) return 0;
    auto lib = LibraryFile::open(path, type, LibraryFile::Mode::Read);
    if (!lib) return 0;
    auto entries = lib->list();
    if (!entries || entries->size() != static_cast<size_t>(count)) return 0;
    for (size_t i = 0; i < entries->size(); ++i) fill(records[i], std::move((*entries)[i]));
    return count;
  }

  // Listing readers stay open between range reads, so that paging through a
  // library reads its index once per commit, not once per page.
  std::deque<std::unique_ptr<LibraryFile>> listingReaders;
  // At most four listing readers are kept; the least recently used is dropped first.
  static constexpr size_t kListingReaders = 4;

  // Fills up to count records starting at entry first and returns how many were filled, or -1 on
  // failure; the reader is kept even when listRange fails.
  template <class Rec, class Fill>
  int32_t infoRange(const std::string& path, LibType type, int32_t first, int32_t count, Rec* records,
                    uint32_t* sequence, Fill&& fill) {
    if (first < 0 || count < 0 || (count > 0 && !records)) return -1;
    std::unique_ptr<LibraryFile> lib = takeReader(listingReaders, path, type);
    if (!lib) lib = LibraryFile::open(path, type, LibraryFile::Mode::Read);
    if (!lib) return -1;
    auto entries = lib->listRange(uint64_t(first), uint64_t(count), sequence);
    listingReaders.push_front(std::move(lib));
    if (listingReaders.size() > kListingReaders) listingReaders.pop_back();
    if (!entries) return -1;
    for (size_t i = 0; i < entries->size(); ++i) fill(records[i], std::move((*entries)[i]));
    return static_cast<int32_t>(entries->size());
  }
};

RealKernel::RealKernel() : d_(std::make_unique<Impl>()) {}
RealKernel::~RealKernel() = default;

// --- host side

void RealKernel::setHelpMode(int32_t mode) { std::memcpy(d_->helpTable.data() + kHelpModeOffset, &mode, sizeof mode); }

// The result is the new database number, or 0 when open() threw.
int32_t RealKernel::openDesign(const DesignData& design) {
  return guarded<int32_t>(0, [&] { return d_->open(design); });
}

// loadDesign reports failures through error; nothing else is changed then.
int32_t RealKernel::loadDesignFile(const std::string& path, std::string* error) {
  auto design = loadDesign(path, error);
  return design ? openDesign(*design) : 0;
}

// Unlike most calls, this one is not wrapped in guarded.
void RealKernel::closeDesign() { d_->close(); }

DesignData RealKernel::design() const { return d_->snapshot(); }

// Counts read and write handles alike; readers parked in the idle cache are not included.
int32_t RealKernel::openLibraryCount() const { return static_cast<int32_t>(d_->handles.size()); }

// Pages are numbered from 1 within the current sheet; 0 or a number past the last page is refused
// and changes nothing.
bool RealKernel::setCurrentPage(int32_t page) {
  Obj* s = d_->objOf(d_->curSheet, {OType::Sheet});
  if (!s || page < 1 || static_cast<size_t>(page) > s->pages.size()) return false;
  s->curPage = page;
  return true;
}

// --- shared strings

const char* RealKernel::E_GetString(const std::string& key) {
  // The pointer refers to the stored value, which may not survive a later E_SetString for the same
  // key.
  return guarded<const char*>(nullptr, [&]() -> const char* {
    auto it = d_->strings.find(key);
    return it == d_->strings.end() ? nullptr : it->second.c_str();
  });
}

// An empty key is refused; an existing key is overwritten regardless of case.
int32_t RealKernel::E_SetString(const std::string& key, const std::string& value) {
  return guarded<int32_t>(0, [&] {
    if (key.empty()) return 0;
    d_->strings[key] = value;
    return 1;
  });
}

// --- system tables

const void* RealKernel::E_SysTable(int32_t table) { return table == kHelpTable ? d_->helpTable.data() : nullptr; }

// memmove, so source and destination may overlap; it returns the number of bytes copied.
int32_t RealKernel::E_MemCopy(void* dest, const void* src, int32_t bytes) {
  if (!dest || !src || bytes <= 0) return 0;
  std::memmove(dest, src, static_cast<size_t>(bytes));
  return bytes;
}

// --- library files

int32_t RealKernel::E_OpenLibrary(const std::string& path, const std::string& type, int32_t mode) {
  // Mode 0 reads and mode -1 writes; any other mode or type string fails. Reads try a cached
  // reader of the same path first.
  return guarded<int32_t>(0, [&] {
    LibType t;
    if (type == kElementLibType)
      t = LibType::Element;
    else if (type == kSymbolLibType)
      t = LibType::Symbol;
    else
      return 0;
    if (mode != 0 && mode != -1) return 0;
    std::unique_ptr<LibraryFile> file;
    if (mode == 0) file = d_->idleReader(path, t);
    if (!file) file = LibraryFile::open(path, t, mode == 0 ? LibraryFile::Mode::Read : LibraryFile::Mode::Write);
    if (!file) return 0;
    int32_t h = d_->nextHandle++;
    d_->handles[h] = LibHandle{std::move(file), mode == -1, {}, {}};
    return h;
  });
}

// The previous selection is cleared first, so a failed call leaves nothing selected. A writer only
// checks that the object exists, while a reader loads it now.
int32_t RealKernel::E_OpenLibToRead(int32_t handle, const std::string& name) {
  return guarded<int32_t>(0, [&] {
    LibHandle* lh = d_->handle(handle);
    if (!lh) return 0;
    lh->readName.clear();
    lh->opened.reset();
    if (name.empty()) return 0;
    if (lh->write) {
      if (!lh->file->contains(name)) return 0;
    } else {
      // A reader takes the object at once: one lookup serves the open and the
      // load. A damaged object still opens; its load then fails.
      bool present = false;
      lh->opened = lh->file->load(name, &present);
      if (!present) return 0;
    }
    lh->readName = name;
    return 1;
  });
}

// Sets the single write target for all handles; a later call on any write handle replaces it. The
// name need not exist in the library yet.
int32_t RealKernel::E_OpenLibToWrite(int32_t handle, const std::string& name) {
  return guarded<int32_t>(0, [&] {
    LibHandle* lh = d_->handle(handle);
    if (!lh || !lh->write || name.empty()) return 0;
    d_->writeHandle = handle;
    d_->writeName = name;
    return 1;
  });
}

// Clears the write target only for the handle that holds it; the handle itself stays open.
int32_t RealKernel::E_CloseLibWrite(int32_t handle) {
  if (handle <= 0 || handle != d_->writeHandle) return 0;
  d_->writeHandle = 0;
  d_->writeName.clear();
  return 1;
}

// A reader's file moves to the front of the idle cache for a later open of the same library; a
// writer's file is destroyed with the handle. Closing the target handle also clears the write
// target.
int32_t RealKernel::E_CloseLibrary(int32_t handle) {
  return guarded<int32_t>(0, [&] {
    auto it = d_->handles.find(handle);
    if (it == d_->handles.end()) return 0;
    if (!it->second.write) {
      d_->idleReaders.push_front(std::move(it->second.file));
      if (d_->idleReaders.size() > Impl::kIdleReaders) d_->idleReaders.pop_back();
    }
    d_->handles.erase(it);
    if (d_->writeHandle == handle) {
      d_->writeHandle = 0;
      d_->writeName.clear();
    }
    return 1;
  });
}

// Only write handles delete; a selected object of that name is cleared so that a later load does
// not read it.
int32_t RealKernel::E_DeleteLibObject(int32_t handle, const std::string& name) {
  return guarded<int32_t>(0, [&] {
    LibHandle* lh = d_->handle(handle);
    if (!lh || !lh->write || name.empty()) return 0;
    if (!lh->file->remove(name)) return 0;
    if (sameName(lh->readName, name)) lh->readName.clear();
    return 1;
  });
}

namespace {
// Element entries carry no reserved text, so the field is emptied.
void fillPartInfo(PartInfoRecord& r, LibEntryInfo&& e) {
  r.name = std::move(e.name);
  r.reserved.clear();
  r.description = std::move(e.description);
}
// The value is the entry's kind as a mask; any kind other than package or padstack reports the
// symbol mask.
void fillSymbolInfo(SymbolInfoRecord& r, LibEntryInfo&& e) {
  r.name = std::move(e.name);
  r.description = std::move(e.description);
  r.value = e.kind == ObjectKind::Package ? kMaskPackage : e.kind == ObjectKind::Padstack ? kMaskPadstack : kMaskSymbol;
}
}  // namespace

// Needs count to match the library's element count exactly; see info().
int32_t RealKernel::E_GetPartInfo(const std::string& path, int32_t count, PartInfoRecord* records) {
  return guarded<int32_t>(0, [&] { return d_->info(path, LibType::Element, count, records, fillPartInfo); });
}

// The same exact-count rule, for symbol libraries.
int32_t RealKernel::E_GetSymbolInfo(const std::string& path, int32_t count, SymbolInfoRecord* records) {
  return guarded<int32_t>(0, [&] { return d_->info(path, LibType::Symbol, count, records, fillSymbolInfo); });
}

// Returns -1 on failure, otherwise the number of records filled, which may be fewer than count.
int32_t RealKernel::E_GetPartInfoRange(const std::string& path, int32_t first, int32_t count, PartInfoRecord* records,
                                       uint32_t* sequence) {
  return guarded<int32_t>(
      -1, [&] { return d_->infoRange(path, LibType::Element, first, count, records, sequence, fillPartInfo); });
}

// The ranged read for symbol libraries; sequence is handed on to listRange.
int32_t RealKernel::E_GetSymbolInfoRange(const std::string& path, int32_t first, int32_t count,
                                         SymbolInfoRecord* records, uint32_t* sequence) {
  return guarded<int32_t>(
      -1, [&] { return d_->infoRange(path, LibType::Symbol, first, count, records, sequence, fillSymbolInfo); });
}

// --- the open design

int32_t RealKernel::DB_DataBase() { return d_->database; }
// Each of these numbers is 0 while no design is open.
int32_t RealKernel::DB_DeviceMap() { return d_->deviceMap; }
int32_t RealKernel::DB_SymbMap() { return d_->symbolMap; }
int32_t RealKernel::DB_PadStackMap() { return d_->padstackMap; }
int32_t RealKernel::DB_HierarchyMap() { return d_->hierarchyMap; }
// 0 when the design has no sheets.
int32_t RealKernel::DB_CurHier() { return d_->curSheet; }

// Only a sheet number is accepted; the result is that number, or 0.
int32_t RealKernel::DB_SetCurHier(int32_t sheet) {
  if (!d_->objOf(sheet, {OType::Sheet})) return 0;
  d_->curSheet = sheet;
  return sheet;
}

// 1-based; 0 without a current sheet or without pages.
int32_t RealKernel::DB_CurPage() {
  Obj* s = d_->objOf(d_->curSheet, {OType::Sheet});
  return s ? s->curPage : 0;
}

// Page 1 gives pages[0]; any number outside 1 to the page count gives 0.
int32_t RealKernel::DB_Page(int32_t page) {
  Obj* s = d_->objOf(d_->curSheet, {OType::Sheet});
  if (!s || page < 1 || static_cast<size_t>(page) > s->pages.size()) return 0;
  return s->pages[static_cast<size_t>(page - 1)];
}

// Each sheet has its own component map, so the answer follows DB_SetCurHier.
int32_t RealKernel::DB_SchCompMap() {
  Obj* s = d_->objOf(d_->curSheet, {OType::Sheet});
  return s ? s->map : 0;
}

// One layout component map serves the whole design.
int32_t RealKernel::DB_LayCompMap() { return d_->layCompMap; }

// --- object maps

int32_t RealKernel::OM_GetFirst(int32_t map) { return d_->mapOf(map) ? 1 : 0; }

// A mask of 0 matches every entry; otherwise the object's mask, ANDed with mask, must equal value,
// so a value with bits outside mask never matches.
int32_t RealKernel::OM_SearchMask(int32_t map, int32_t& position, int32_t value, int32_t mask) {
  return guarded<int32_t>(0, [&] {
    return d_->search(map, position, [&](const Obj& o) { return mask == 0 || (maskOf(o.type) & mask) == value; });
  });
}

// Names are compared without case; position moves to the match, as in search().
int32_t RealKernel::OM_SearchName(int32_t map, int32_t& position, const std::string& name) {
  return guarded<int32_t>(
      0, [&] { return d_->search(map, position, [&](Obj& o) { return sameName(o.nameRef(), name); }); });
}

// Both the mask test and the case-blind name must hold.
int32_t RealKernel::OM_SearchNameMask(int32_t map, int32_t& position, const std::string& name, int32_t value,
                                      int32_t mask) {
  return guarded<int32_t>(0, [&] {
    return d_->search(map, position, [&](Obj& o) {
      return (mask == 0 || (maskOf(o.type) & mask) == value) && sameName(o.nameRef(), name);
    });
  });
}

// lower_bound means position is an entry's own sequence number; after a removal it gives the next
// entry, and OM_GetFirst's position 1 gives the first.
int32_t RealKernel::OM_Object(int32_t map, int32_t position) {
  Map* m = d_->mapOf(map);
  if (!m) return 0;
  auto it = m->bySeq.lower_bound(position);
  return it == m->bySeq.end() ? 0 : it->second;
}

// Adding a padstack to either the symbol map or the padstack map adds it to both.
int32_t RealKernel::OM_Add(int32_t map, int32_t object) {
  return guarded<int32_t>(0, [&] {
    if (isReserved(object) || !d_->addTo(map, object)) return 0;
    // The padstack map and the symbol map hold the design's padstacks alike.
    Obj* o = d_->obj(object);
    if (o->type == OType::Padstack && (map == d_->symbolMap || map == d_->padstackMap)) {
      d_->addTo(d_->symbolMap, object);
      d_->addTo(d_->padstackMap, object);
    }
    return 1;
  });
}

// Frees the object entirely, from every map, not just this one; a reserved object only needs some
// existing map.
int32_t RealKernel::OM_Delete(int32_t map, int32_t object) {
  return guarded<int32_t>(0, [&] {
    Map* m = d_->mapOf(map);
    if (!m || !d_->obj(object)) return 0;
    if (!isReserved(object) && !m->seqOf.count(object)) return 0;
    d_->freeObj(object);
    return 1;
  });
}

// The pointer lives until the object is renamed or freed.
const char* RealKernel::O_GetName(int32_t object) {
  Obj* o = d_->obj(object);
  return o ? o->nameRef().c_str() : nullptr;
}

// Writes through nameRef(), so a component's reference, a sheet's name or a library object's name
// changes.
int32_t RealKernel::O_Rename(int32_t object, const std::string& name) {
  return guarded<int32_t>(0, [&] {
    Obj* o = d_->obj(object);
    if (!o || name.empty()) return 0;
    o->nameRef() = name;
    return 1;
  });
}

// 0 for an unknown number.
int32_t RealKernel::O_Mask(int32_t object) {
  Obj* o = d_->obj(object);
  return o ? maskOf(o->type) : 0;
}

// --- elements

int32_t RealKernel::D_Device(int32_t number) {
  // 0 asks for the current device.
  if (number == 0) return d_->objOf(d_->curDevice, {OType::Element}) ? d_->curDevice : 0;
  return d_->objOf(number, {OType::Element}) ? number : 0;
}

// Needs an open design and an element selected on the handle; the new object becomes the current
// device.
int32_t RealKernel::D_LoadDevice(int32_t handle) {
  return guarded<int32_t>(0, [&] {
    if (!d_->database) return 0;
    auto lib = d_->loadOpened(handle);
    if (!lib || kindOf(*lib) != ObjectKind::Element) return 0;
    int32_t n = d_->addLibObject(std::move(*lib));
    d_->curDevice = n;
    return n;
  });
}

// The name and description pointers point into the element; packageNumber is looked up by name now
// and is 0 when the design has no such package.
int32_t RealKernel::D_ReadDevice(int32_t device, DeviceRecord& record) {
  return guarded<int32_t>(0, [&] {
    Obj* o = d_->objOf(device, {OType::Element});
    if (!o) return 0;
    const Element& e = std::get<Element>(*o->lib);
    record.number = device;
    record.name = e.name.c_str();
    record.symbolCount = static_cast<int32_t>(e.symbols.size());
    record.description = e.description.c_str();
    record.packageNumber = e.package.empty() ? 0 : d_->designPackage(e.package);
    record.pinPadCount = static_cast<int32_t>(e.pinPads.size());
    return 1;
  });
}

// Saves into the current write target; see saveToTarget().
int32_t RealKernel::D_SaveDevice(int32_t device) {
  return guarded<int32_t>(0, [&] { return d_->saveToTarget(device, true); });
}

// --- symbols, packages, padstacks

int32_t RealKernel::S_Symbol(int32_t number) {
  // 0 asks for the current symbol.
  if (number == 0) return d_->symbolObj(d_->curSymbol) ? d_->curSymbol : 0;
  if (!d_->symbolObj(number)) return 0;
  return number > 0 ? number : 1;  // a reserved number exists: report it as found
}

// Number 0 adds a new object to the design's maps; a reserved number replaces what it held and
// joins no map. Either way the result becomes the current symbol.
int32_t RealKernel::S_LoadSymbol(int32_t handle, int32_t number) {
  return guarded<int32_t>(0, [&] {
    if (!d_->database || number > 0 || (number < 0 && !isReserved(number))) return 0;
    auto lib = d_->loadOpened(handle);
    if (!lib || kindOf(*lib) == ObjectKind::Element) return 0;
    int32_t n;
    if (number == 0) {
      n = d_->addLibObject(std::move(*lib));
    } else {
      auto o = std::make_unique<Obj>();
      o->type = typeOf(*lib);
      o->lib = std::move(*lib);
      n = d_->placeReserved(number, std::move(o));
    }
    d_->curSymbol = n;
    return n;
  });
}

// The pin count is a symbol's pins, a package's pads, or a padstack's shapes.
int32_t RealKernel::S_ReadSymbol(int32_t symbol, SymbolRecord& record) {
  return guarded<int32_t>(0, [&] {
    Obj* o = d_->symbolObj(symbol);
    if (!o) return 0;
    record.number = symbol;
    record.name = o->nameRef().c_str();
    record.description = o->description().c_str();
    record.mask = maskOf(o->type);
    if (const auto* s = std::get_if<Symbol>(&*o->lib)) {
      record.kindName = o->wrapsPadstack ? "PADSTACK" : "SYMBOL";
      record.itemCount = static_cast<int32_t>(s->items.size());
      record.pinCount = static_cast<int32_t>(s->pins.size());
    } else if (const auto* p = std::get_if<Package>(&*o->lib)) {
      record.kindName = "PACKAGE";
      record.itemCount = static_cast<int32_t>(p->items.size());
      record.pinCount = static_cast<int32_t>(p->pads.size());
    } else {
      const auto& ps = std::get<Padstack>(*o->lib);
      record.kindName = "PADSTACK";
      record.itemCount = 0;
      record.pinCount = static_cast<int32_t>(ps.shapes.size());
    }
    return 1;
  });
}

// Saves into the current write target; elements are refused here.
int32_t RealKernel::S_SaveSymbol(int32_t symbol) {
  return guarded<int32_t>(0, [&] { return d_->saveToTarget(symbol, false); });
}

// The map is made on first use, rebuilt whenever the padstacks the pads use have changed, and
// dropped when the package is freed; pads whose padstack is missing are skipped.
int32_t RealKernel::S_SymbolPadStackMap(int32_t symbol) {
  return guarded<int32_t>(0, [&] {
    Obj* o = d_->objOf(symbol, {OType::Package});
    if (!o) return 0;
    // The padstacks its pads use, in pad order, as the design holds them now.
    std::vector<int32_t> used;
    for (const Pad& pad : std::get<Package>(*o->lib).pads) {
      int32_t ps = d_->designPadstack(pad.padstack);
      if (ps && std::find(used.begin(), used.end(), ps) == used.end()) used.push_back(ps);
    }
    if (!o->map) o->map = d_->newMap(bit(OType::Padstack));
    Map& m = *d_->mapOf(o->map);
    std::vector<int32_t> held;
    for (auto& [seq, n] : m.bySeq) {
      (void)seq;
      held.push_back(n);
    }
    // Only a changed list is rebuilt, so an unchanged map keeps its sequence numbers and any walk
    // in progress.
    if (held != used) {
      for (int32_t n : held) {
        d_->removeFrom(o->map, n);
        // removeFrom leaves inMaps alone, so the entry is erased here.
        std::erase(d_->obj(n)->inMaps, o->map);
      }
      for (int32_t n : used) d_->addTo(o->map, n);
    }
    return o->map;
  });
}

// An empty symbol at a reserved number, replacing what was there; it becomes the current symbol.
int32_t RealKernel::S_CreateSymbol(int32_t number, const std::string& name) {
  return guarded<int32_t>(0, [&] {
    if (!d_->database || !isReserved(number) || name.empty()) return 0;
    auto o = std::make_unique<Obj>();
    o->type = OType::Symbol;
    Symbol s;
    s.name = name;
    o->lib = std::move(s);
    int32_t n = d_->placeReserved(number, std::move(o));
    d_->curSymbol = n;
    return n;
  });
}

// Appends outline items for each pad shape, and a hole for the drill, to the items the symbol
// already holds, then marks it as wrapping the padstack.
int32_t RealKernel::S_MakePadStack(int32_t symbol, int32_t padstack) {
  return guarded<int32_t>(0, [&] {
    Obj* so = d_->objOf(symbol, {OType::Symbol});
    Obj* po = d_->objOf(padstack, {OType::Padstack});
    if (!so || !po) return 0;
    auto& s = std::get<Symbol>(*so->lib);
    const auto& p = std::get<Padstack>(*po->lib);
    for (const PadShape& shape : p.shapes) {
      GraphicItem g;
      g.layer = shape.layer;
      // Integer halves: a width of 5 gives hw 2.
      const int32_t hw = shape.width / 2, hh = shape.height / 2;
      switch (shape.shape) {
        case PadShape::Shape::Round:
          g.type = GraphicItem::Type::Circle;
          g.radius = hw;
          s.items.push_back(g);
          break;
        case PadShape::Shape::Octagon: {
          // Eight edges with corners cut at about 29% of the half sizes.
          const int32_t cx = hw * 29 / 100 * 2, cy = hh * 29 / 100 * 2;
          const int32_t px[8] = {-hw + cx, hw - cx, hw, hw, hw - cx, -hw + cx, -hw, -hw};
          const int32_t py[8] = {-hh, -hh, -hh + cy, hh - cy, hh, hh, hh - cy, -hh + cy};
          for (int i = 0; i < 8; ++i) {
            g.type = GraphicItem::Type::Line;
            g.x1 = px[i];
            g.y1 = py[i];
            // % 8 closes the outline from the eighth point back to the first.
            g.x2 = px[(i + 1) % 8];
            g.y2 = py[(i + 1) % 8];
            s.items.push_back(g);
          }
          break;
        }
        case PadShape::Shape::Rect:
        case PadShape::Shape::Oblong:
        case PadShape::Shape::RoundRect:
          g.type = GraphicItem::Type::Rect;
          g.x1 = shape.x - hw;
          g.y1 = shape.y - hh;
          g.x2 = shape.x + hw;
          g.y2 = shape.y + hh;
          // An oblong of 60 by 40 gets radius 20, which rounds its short ends fully; a round
          // rectangle's radius is capped at that same half size.
          g.radius = shape.shape == PadShape::Shape::Oblong      ? std::min(hw, hh)
                     : shape.shape == PadShape::Shape::RoundRect ? std::min(shape.radius, std::min(hw, hh))
                                                                 : 0;  // corner rounding
          g.filled = true;
          s.items.push_back(g);
          break;
        case PadShape::Shape::Polygon:
          g.type = GraphicItem::Type::Polygon;
          // Vertices are relative to the shape's position.
          for (const Vertex& v : shape.points) g.points.push_back({shape.x + v.x, shape.y + v.y});
          g.filled = true;
          s.items.push_back(g);
          break;
      }
    }
    // The drill hole is a circle on layer 0 with half the drill as its radius.
    if (p.drill > 0) {
      GraphicItem hole;
      hole.type = GraphicItem::Type::Circle;
      hole.layer = 0;
      hole.radius = p.drill / 2;
      s.items.push_back(hole);
    }
    // The padstack's description is used only when the symbol has none.
    if (s.description.empty()) s.description = p.description;
    so->wrapsPadstack = true;
    // Drawn as the padstack itself, one pad at the origin: its items only approximate it.
    so->wrapped = p;
    return 1;
  });
}

// --- drawing

int32_t RealKernel::DB_GetLayerTable(LayerTable& table) {
  // Copies the whole table and returns its count; 0 while no design is open.
  return guarded<int32_t>(0, [&] {
    if (!d_->database) return 0;
    table = d_->layers;
    return table.count;
  });
}

// The count must be 1 to kMaxLayers and every colour 0 to 127; nothing is changed unless all
// entries pass.
int32_t RealKernel::DB_SetLayerTable(const LayerTable& table) {
  return guarded<int32_t>(0, [&] {
    if (!d_->database || table.count <= 0 || table.count > kMaxLayers) return 0;
    // All or nothing: every entry must name a layer of the design's table.
    for (int32_t i = 0; i < table.count; ++i) {
      const LayerEntry& e = table.entries[static_cast<size_t>(i)];
      if (!d_->layer(e.number) || e.colour < 0 || e.colour > 127) return 0;
    }
    for (int32_t i = 0; i < table.count; ++i) {
      const LayerEntry& e = table.entries[static_cast<size_t>(i)];
      LayerEntry* mine = d_->layer(e.number);
      mine->visible = e.visible;
      mine->colour = e.colour;
    }
    return table.count;
  });
}

// Stored on the object and used by every frame and draw call that follows.
int32_t RealKernel::S_SetCompLocation(int32_t symbol, int32_t x, int32_t y, int32_t rotation) {
  return guarded<int32_t>(0, [&] {
    Obj* o = d_->symbolObj(symbol);
    if (!o) return 0;
    o->place = {x, y, rotation};
    return 1;
  });
}

// Returns the pad count even when some padstacks are still missing after both lookups; anything
// other than a package, or a padstack, fails.
int32_t RealKernel::S_SetPadLocation(int32_t symbol) {
  return guarded<int32_t>(0, [&] {
    Obj* o = d_->symbolObj(symbol);
    if (!o) return 0;
    // A padstack, also one wrapped into a temporary symbol, is one pad of its own.
    if (o->wrapped || o->type == OType::Padstack) return 1;
    if (o->type != OType::Package) return 0;
    const auto& pads = std::get<Package>(*o->lib).pads;
    o->placedPadstacks.clear();
    std::vector<std::string> missing;
    for (const Pad& pad : pads) {
      // Each padstack name is resolved once, without regard to case.
      if (o->placedPadstacks.count(pad.padstack)) continue;
      if (int32_t ps = d_->designPadstack(pad.padstack))
        o->placedPadstacks.emplace(pad.padstack, std::get<Padstack>(*d_->obj(ps)->lib));
      else
        missing.push_back(pad.padstack);
    }
    // Names the design lacks are sought in the libraries listed under the shared string
    // kPadstackLibrariesKey.
    if (!missing.empty()) {
      const char* list = E_GetString(kPadstackLibrariesKey);
      if (list && *list)
        for (auto& [name, ps] : d_->padstackLibraries.find(list, missing)) o->placedPadstacks.emplace(name, ps);
    }
    // From here on, drawing uses these copies rather than the design's padstacks as they change
    // later.
    o->padsPlaced = true;
    return static_cast<int32_t>(pads.size());
  });
}

namespace {

// The object as it is drawn: a temporary symbol made from a padstack is that padstack.
const LibObject& drawnObject(const Obj& o, std::optional<LibObject>& holder) {
  // The returned reference points into holder when a padstack is wrapped, so it is valid only
  // while holder lives.
  if (!o.wrapped) return *o.lib;
  holder = LibObject(*o.wrapped);
  return *holder;
}

// Padstacks for drawing: those S_SetPadLocation placed, else the design's as they are now.
PadstackLookup padstacksFor(RealKernel::Impl& d, const Obj& o) {
  // The lookup keeps a reference to o or to d, so it must not outlive them; callers use it within
  // the same call.
  if (o.padsPlaced) {
    return [&o](const std::string& name) -> const Padstack* {
      auto it = o.placedPadstacks.find(name);
      return it == o.placedPadstacks.end() ? nullptr : &it->second;
    };
  }
  return [&d](const std::string& name) -> const Padstack* {
    int32_t n = d.designPadstack(name);
    return n ? &std::get<Padstack>(*d.obj(n)->lib) : nullptr;
  };
}

}  // namespace

// Returns 0 both for an unknown symbol and for an empty frame.
int32_t RealKernel::S_FrameSymbolItems(int32_t symbol, Frame& frame) {
  return guarded<int32_t>(0, [&] {
    Obj* o = d_->symbolObj(symbol);
    if (!o) return 0;
    std::optional<LibObject> holder;
    frame = frameItems(drawnObject(*o, holder), o->place);
    return frame.empty ? 0 : 1;
  });
}

// Like S_FrameSymbolItems, but it also uses the padstacks the pads resolve to.
int32_t RealKernel::S_FrameSymbolEntries(int32_t symbol, Frame& frame) {
  return guarded<int32_t>(0, [&] {
    Obj* o = d_->symbolObj(symbol);
    if (!o) return 0;
    std::optional<LibObject> holder;
    frame = frameEntries(drawnObject(*o, holder), o->place, padstacksFor(*d_, *o));
    return frame.empty ? 0 : 1;
  });
}

// Context numbers start at 1 and are not reused.
int32_t RealKernel::G_GetDC(DrawSurface* surface) {
  return guarded<int32_t>(0, [&] {
    if (!surface) return 0;
    int32_t dc = d_->nextContext++;
    d_->contexts[dc].surface = surface;
    return dc;
  });
}

// 1 only when the context existed.
int32_t RealKernel::G_DeleteDC(int32_t dc) {
  return guarded<int32_t>(0, [&] { return d_->contexts.erase(dc) ? 1 : 0; });
}

// Size, centre and scale must be finite and positive; a picture still open is ended before the new
// one begins.
int32_t RealKernel::G_OpenDC(int32_t dc, int32_t width, int32_t height, double centreX, double centreY, double scale) {
  return guarded<int32_t>(0, [&] {
    auto it = d_->contexts.find(dc);
    if (it == d_->contexts.end() || width <= 0 || height <= 0 || !std::isfinite(centreX) || !std::isfinite(centreY) ||
        !std::isfinite(scale) || scale <= 0)
      return 0;
    DrawContext& c = it->second;
    if (c.open) c.surface->end();  // a picture left open is complete now
    c.view = {width, height, centreX, centreY, scale};
    c.hasView = true;
    c.open = true;
    // The background is read now, so a later colour change applies from the next open.
    c.surface->begin(c.view, kernelColour(c.background));
    return 1;
  });
}

// Fails when the context is unknown or has no picture open.
int32_t RealKernel::G_CloseDC(int32_t dc) {
  return guarded<int32_t>(0, [&] {
    auto it = d_->contexts.find(dc);
    if (it == d_->contexts.end() || !it->second.open) return 0;
    it->second.open = false;
    it->second.surface->end();
    return 1;
  });
}

// Needs only a view, so it still works after G_CloseDC. With width 200, height 100, centre (0,0)
// and scale 2, device (150,20) gives logical x 25, y 15, returned as y -15.
int32_t RealKernel::G_DPtoLP(int32_t dc, int32_t& x, int32_t& y) {
  return guarded<int32_t>(0, [&] {
    auto it = d_->contexts.find(dc);
    if (it == d_->contexts.end() || !it->second.hasView) return 0;
    const ViewTransform& v = it->second.view;
    const double lx = v.centreX + (x - v.width / 2.0) / v.scale;
    const double ly = v.centreY + (v.height / 2.0 - y) / v.scale;
    // Clamped to the int32_t range before the cast, so far-off points saturate rather than
    // overflow.
    auto clamp = [](double d) { return static_cast<int32_t>(std::clamp(std::round(d), -2147483648.0, 2147483647.0)); };
    x = clamp(lx);
    y = clamp(-ly);
    return 1;
  });
}

// The colour must be 0 to 127; it takes effect at the next G_OpenDC.
int32_t RealKernel::G_ChangeBackgroundColor(int32_t dc, int32_t colour) {
  return guarded<int32_t>(0, [&] {
    auto it = d_->contexts.find(dc);
    if (it == d_->contexts.end() || colour < 0 || colour > 127) return 0;
    it->second.background = colour;
    return 1;
  });
}

// Draws only into an open picture, using the current layer table, the object's placement and its
// padstacks.
int32_t RealKernel::S_DrawSymbol(int32_t dc, int32_t symbol, int32_t flags) {
  return guarded<int32_t>(0, [&] {
    auto it = d_->contexts.find(dc);
    Obj* o = d_->symbolObj(symbol);
    if (it == d_->contexts.end() || !it->second.open || !o) return 0;
    std::optional<LibObject> holder;
    drawObject(*it->second.surface, drawnObject(*o, holder), o->place, padstacksFor(*d_, *o), d_->layers, flags,
               it->second.view);
    return 1;
  });
}

// --- usage searches

namespace {
// Stops testing after the first match but still walks the rest of the map; the result is 1 or 0.
template <class F>
int32_t anyIn(RealKernel::Impl& d, int32_t map, F&& test) {
  int32_t found = 0;
  d.eachIn(map, [&](const Obj& o) {
    if (!found && test(o)) found = 1;
  });
  return found;
}
}  // namespace

// Searches only the current sheet's components, so with no current sheet it finds nothing.
int32_t RealKernel::C_SearchDevice(const std::string& element) {
  return guarded<int32_t>(
      0, [&] { return anyIn(*d_, DB_SchCompMap(), [&](const Obj& c) { return sameName(c.sch.element, element); }); });
}

// Compares each component's symbol name without case, on the current sheet only.
int32_t RealKernel::C_SearchSymbol(const std::string& symbol) {
  return guarded<int32_t>(
      0, [&] { return anyIn(*d_, DB_SchCompMap(), [&](const Obj& c) { return sameName(c.sch.symbol, symbol); }); });
}

// Searches the design-wide layout components.
int32_t RealKernel::L_SearchDevice(const std::string& element) {
  return guarded<int32_t>(
      0, [&] { return anyIn(*d_, d_->layCompMap, [&](const Obj& c) { return sameName(c.lay.element, element); }); });
}

// Matches layout components by package name, without case.
int32_t RealKernel::L_SearchSymbol(const std::string& package) {
  return guarded<int32_t>(
      0, [&] { return anyIn(*d_, d_->layCompMap, [&](const Obj& c) { return sameName(c.lay.package, package); }); });
}

// --- help

void RealKernel::setHelpDisplay(HelpDisplay display) { d_->helpDisplay = std::move(display); }

// Returns 0 when no display is set; an exception thrown by the display also gives 0.
int32_t RealKernel::H_DispTopic(int32_t window, const std::string& helpFile, int32_t topic) {
  if (!d_->helpDisplay) return 0;
  return guarded<int32_t>(0, [&] {
    d_->helpDisplay(window, helpFile, topic);
    return 1;
  });
}

}  // namespace kov::kernel
