// JSON design files: the open design as the host hands it to the kernel.
#include "kernel/Design.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "kernel/store/ReplaceFile.h"

namespace kov::kernel {
namespace {

using json = nlohmann::json;

// A refusal while reading; caught inside loadDesign, never leaves it.
struct DesignError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Upper-cases byte by byte; names are compared in this form, so "r1" and "R1" are the same name.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A word's index plus one is its GraphicItem::Type value, and writeItems maps back with type - 1,
// so this order must match the enum: "line" is 1 and "polygon" is 6.
const char* const kItemWords[] = {"line", "rect", "circle", "arc", "text", "polygon"};
// Same scheme for PadShape::Shape; each table is looked up on its own, although "rect" and
// "polygon" appear in both.
const char* const kShapeWords[] = {"round", "rect", "oblong", "octagon", "roundrect", "polygon"};

const json& member(const json& obj, const char* key, const std::string& where) {
  static const json kNull;
  // Throws when the container is not an object. A missing key returns a shared null, so callers
  // treat a missing key and an explicit null alike.
  if (!obj.is_object()) throw DesignError(where + ": not an object");
  auto it = obj.find(key);
  return it == obj.end() ? kNull : *it;
}

std::string getString(const json& obj, const char* key, const std::string& where, bool required = false) {
  const json& v = member(obj, key, where);
  // A missing or null key gives an empty string unless it is required, in which case it is
  // refused; any other non-string value is refused.
  if (v.is_null()) {
    if (required) throw DesignError(where + ": missing \"" + key + "\"");
    return {};
  }
  if (!v.is_string()) throw DesignError(where + ": \"" + key + "\" is not a text");
  return v.get<std::string>();
}

int32_t getInt(const json& obj, const char* key, const std::string& where, int32_t dflt = 0) {
  const json& v = member(obj, key, where);
  if (v.is_null()) return dflt;
  // Only integer JSON numbers pass, so 1.0 or "1" are refused. The library keeps non-negative
  // values as unsigned, hence the separate branch: 3000000000 is refused as out of range, while -5
  // takes the signed branch and passes.
  if (!v.is_number_integer()) throw DesignError(where + ": \"" + key + "\" is not a whole number");
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      throw DesignError(where + ": \"" + key + "\" is out of range");
    return static_cast<int32_t>(u);
  }
  auto i = v.get<int64_t>();
  if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
    throw DesignError(where + ": \"" + key + "\" is out of range");
  return static_cast<int32_t>(i);
}

bool getBool(const json& obj, const char* key, const std::string& where, bool dflt) {
  const json& v = member(obj, key, where);
  if (v.is_null()) return dflt;
  // Only true or false pass; 0 and 1 are refused.
  if (!v.is_boolean()) throw DesignError(where + ": \"" + key + "\" is not true or false");
  return v.get<bool>();
}

const json& getArray(const json& obj, const char* key, const std::string& where) {
  static const json kEmpty = json::array();
  const json& v = member(obj, key, where);
  // A missing list reads as a shared empty array, so the callers' loops run zero times.
  if (v.is_null()) return kEmpty;
  if (!v.is_array()) throw DesignError(where + ": \"" + key + "\" is not a list");
  return v;
}

template <size_t N>
int wordIndex(const char* const (&words)[N], const std::string& word) {
  // The match is exact and case-sensitive, so "Line" gives -1.
  for (size_t i = 0; i < N; ++i)
    if (word == words[i]) return static_cast<int>(i);
  return -1;
}

// Builds error paths, e.g. at("symbols[0].items", 3) gives "symbols[0].items[3]".
std::string at(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

// --- reading

// Optional "points": [[x, y], ...].
std::vector<Vertex> readPoints(const json& j, const std::string& w) {
  std::vector<Vertex> out;
  const json& a = getArray(j, "points", w);
  for (size_t i = 0; i < a.size(); ++i) {
    const json& p = a[i];
    // Each point must be a two-element array of integers such as [10, -20]; a third element or a
    // float is refused.
    if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer())
      throw DesignError(at(w + ".points", i) + ": not a pair of integers");
    auto x = p[0].get<int64_t>(), y = p[1].get<int64_t>();
    // Both coordinates must fit int32 before they are narrowed.
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
      throw DesignError(at(w + ".points", i) + ": out of range");
    out.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
  }
  return out;
}

GraphicItem readItem(const json& j, const std::string& w) {
  GraphicItem g;
  // The type is required and must be one of kItemWords.
  std::string word = getString(j, "type", w, true);
  int k = wordIndex(kItemWords, word);
  if (k < 0) throw DesignError(w + ": unknown item type \"" + word + "\"");
  // The plus one lines up with writeItems' type - 1.
  g.type = static_cast<GraphicItem::Type>(k + 1);
  g.layer = getInt(j, "layer", w);
  g.x1 = getInt(j, "x1", w);
  g.y1 = getInt(j, "y1", w);
  g.x2 = getInt(j, "x2", w);
  g.y2 = getInt(j, "y2", w);
  g.radius = getInt(j, "radius", w);
  g.startAngle = getInt(j, "startAngle", w);
  g.endAngle = getInt(j, "endAngle", w);
  g.width = getInt(j, "width", w);
  g.height = getInt(j, "height", w);
  g.text = getString(j, "text", w);
  g.rotation = getInt(j, "rotation", w);
  // A missing align defaults to kAlignBottomLeft, the value writeItems leaves out, so a file
  // without align reads back unchanged. Any value outside 0..8 is refused.
  g.align = getInt(j, "align", w, kAlignBottomLeft);
  if (g.align < 0 || g.align > 8) throw DesignError(w + ": \"align\" is out of range");
  // The other optional fields default to the values writeItems omits: rotation 0, no points and
  // not filled.
  g.points = readPoints(j, w);
  g.filled = getBool(j, "filled", w, false);
  return g;
}

std::vector<GraphicItem> readItems(const json& obj, const std::string& w) {
  std::vector<GraphicItem> out;
  const json& a = getArray(obj, "items", w);
  for (size_t i = 0; i < a.size(); ++i) out.push_back(readItem(a[i], at(w + ".items", i)));
  return out;
}

Element readElement(const json& j, const std::string& w) {
  Element e;
  // Only the name is required; every symbol name must be a string, and pinPads fields default to 0
  // or empty.
  e.name = getString(j, "name", w, true);
  e.description = getString(j, "description", w);
  const json& syms = getArray(j, "symbols", w);
  for (size_t i = 0; i < syms.size(); ++i) {
    if (!syms[i].is_string()) throw DesignError(at(w + ".symbols", i) + ": not a text");
    e.symbols.push_back(syms[i].get<std::string>());
  }
  e.package = getString(j, "package", w);
  const json& pp = getArray(j, "pinPads", w);
  for (size_t i = 0; i < pp.size(); ++i) {
    std::string pw = at(w + ".pinPads", i);
    PinPad p;
    p.symbolIndex = getInt(pp[i], "symbolIndex", pw);
    p.pin = getString(pp[i], "pin", pw);
    p.pad = getString(pp[i], "pad", pw);
    e.pinPads.push_back(std::move(p));
  }
  return e;
}

Symbol readSymbol(const json& j, const std::string& w) {
  Symbol s;
  s.name = getString(j, "name", w, true);
  s.description = getString(j, "description", w);
  // Symbols and packages share readItems for their drawings; their pins and pads keep every field
  // optional, defaulting to 0 or empty.
  s.items = readItems(j, w);
  const json& pins = getArray(j, "pins", w);
  for (size_t i = 0; i < pins.size(); ++i) {
    std::string pw = at(w + ".pins", i);
    Pin p;
    p.name = getString(pins[i], "name", pw);
    p.number = getString(pins[i], "number", pw);
    p.x = getInt(pins[i], "x", pw);
    p.y = getInt(pins[i], "y", pw);
    p.length = getInt(pins[i], "length", pw);
    p.orientation = getInt(pins[i], "orientation", pw);
    p.electrical = getInt(pins[i], "electrical", pw);
    s.pins.push_back(std::move(p));
  }
  return s;
}

Package readPackage(const json& j, const std::string& w) {
  Package p;
  p.name = getString(j, "name", w, true);
  p.description = getString(j, "description", w);
  p.items = readItems(j, w);
  const json& pads = getArray(j, "pads", w);
  for (size_t i = 0; i < pads.size(); ++i) {
    std::string pw = at(w + ".pads", i);
    Pad d;
    d.name = getString(pads[i], "name", pw);
    d.padstack = getString(pads[i], "padstack", pw);
    d.x = getInt(pads[i], "x", pw);
    d.y = getInt(pads[i], "y", pw);
    d.rotation = getInt(pads[i], "rotation", pw);
    p.pads.push_back(std::move(d));
  }
  return p;
}

Padstack readPadstack(const json& j, const std::string& w) {
  Padstack p;
  p.name = getString(j, "name", w, true);
  p.description = getString(j, "description", w);
  const json& shapes = getArray(j, "shapes", w);
  for (size_t i = 0; i < shapes.size(); ++i) {
    std::string sw = at(w + ".shapes", i);
    PadShape s;
    s.layer = getInt(shapes[i], "layer", sw);
    // Each shape needs a word from kShapeWords.
    std::string word = getString(shapes[i], "shape", sw, true);
    int k = wordIndex(kShapeWords, word);
    if (k < 0) throw DesignError(sw + ": unknown pad shape \"" + word + "\"");
    s.shape = static_cast<PadShape::Shape>(k + 1);
    s.width = getInt(shapes[i], "width", sw);
    s.height = getInt(shapes[i], "height", sw);
    s.radius = getInt(shapes[i], "radius", sw);
    s.x = getInt(shapes[i], "x", sw);
    s.y = getInt(shapes[i], "y", sw);
    s.points = readPoints(shapes[i], sw);
    p.shapes.push_back(s);
  }
  p.drill = getInt(j, "drill", w);
  // plated defaults to true, unlike the other flags, and drillSlot to 0, so a file without them
  // gives a plated pad with no slot.
  p.plated = getBool(j, "plated", w, true);
  p.drillSlot = getInt(j, "drillSlot", w);
  return p;
}

Sheet readSheet(const json& j, const std::string& w) {
  Sheet s;
  s.name = getString(j, "name", w, true);
  // A missing parent reads as -1, which checkConsistency allows only on the first sheet.
  s.parent = getInt(j, "parent", w, -1);
  const json& pages = getArray(j, "pages", w);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i].is_string()) throw DesignError(at(w + ".pages", i) + ": not a text");
    s.pages.push_back(pages[i].get<std::string>());
  }
  const json& comps = getArray(j, "components", w);
  for (size_t i = 0; i < comps.size(); ++i) {
    std::string cw = at(w + ".components", i);
    SchComponent c;
    c.ref = getString(comps[i], "ref", cw);
    // Each component must name an element and a symbol; checkConsistency later checks that both
    // exist in the design.
    c.element = getString(comps[i], "element", cw, true);
    c.symbol = getString(comps[i], "symbol", cw, true);
    c.page = getInt(comps[i], "page", cw);
    c.x = getInt(comps[i], "x", cw);
    c.y = getInt(comps[i], "y", cw);
    s.components.push_back(std::move(c));
  }
  return s;
}

LayComponent readLayComponent(const json& j, const std::string& w) {
  LayComponent c;
  c.ref = getString(j, "ref", w);
  // element and package are required; bottom defaults to false.
  c.element = getString(j, "element", w, true);
  c.package = getString(j, "package", w, true);
  c.x = getInt(j, "x", w);
  c.y = getInt(j, "y", w);
  c.rotation = getInt(j, "rotation", w);
  c.bottom = getBool(j, "bottom", w, false);
  return c;
}

LayerSetting readLayer(const json& j, const std::string& w) {
  if (!j.is_object()) throw DesignError(w + ": not an object");
  // number must be present, because getInt would otherwise turn a missing one into 0; visible
  // defaults to true.
  if (!j.contains("number")) throw DesignError(w + ": \"number\" is missing");
  return {getInt(j, "number", w), getBool(j, "visible", w, true)};
}

template <class T, class F>
std::vector<T> readList(const json& root, const char* key, F read) {
  std::vector<T> out;
  const json& a = getArray(root, key, "design");
  // Names each entry by key and index, e.g. "sheets[2]", so an entry that is not an object is
  // reported under that path.
  for (size_t i = 0; i < a.size(); ++i) out.push_back(read(a[i], at(key, i)));
  return out;
}

// Names of one kind, without case; refuses duplicates.
template <class T>
std::set<std::string> nameSet(const std::vector<T>& objs, const char* what) {
  std::set<std::string> names;
  // Returns the upper-cased names for lookups. "U1" and "u1" count as duplicates, and the error
  // quotes the later spelling.
  for (const T& o : objs)
    if (!names.insert(upper(o.name)).second)
      throw DesignError(std::string("duplicate ") + what + " \"" + o.name + "\"");
  return names;
}

void checkConsistency(const DesignData& d) {
  // Runs only after every list is read, since components refer to elements, symbols and packages
  // by name.
  auto elements = nameSet(d.elements, "element");
  auto symbols = nameSet(d.symbols, "symbol");
  auto packages = nameSet(d.packages, "package");
  // The padstack set is built only to refuse duplicate names.
  nameSet(d.padstacks, "padstack");
  const auto n = static_cast<int32_t>(d.sheets.size());
  for (int32_t i = 0; i < n; ++i) {
    const Sheet& s = d.sheets[static_cast<size_t>(i)];
    // Sheet 0 is the root, with parent -1. Every other sheet must point at another existing sheet:
    // with 3 sheets, a parent must be 0, 1 or 2 and not the sheet itself.
    if (s.parent < -1 || s.parent >= n || s.parent == i)
      throw DesignError("sheet \"" + s.name + "\": parent " + std::to_string(s.parent) + " is out of range");
    if (i == 0 && s.parent != -1) throw DesignError("the root sheet has a parent");
    if (i > 0 && s.parent == -1) throw DesignError("sheet \"" + s.name + "\" has no parent");
    // Every chain of parents must reach the root.
    int32_t p = s.parent;
    // Walks parents until the root (0) is reached; a walk longer than the sheet count can only be
    // a cycle. E.g. sheets 1 and 2 naming each other give p = 2, 1, 2, ... until steps passes n.
    for (int32_t steps = 0; p > 0; ++steps) {
      if (steps > n) throw DesignError("sheet \"" + s.name + "\": the parents form a loop");
      p = d.sheets[static_cast<size_t>(p)].parent;
    }
    for (const SchComponent& c : s.components) {
      // Lookups ignore case, matching nameSet.
      if (!elements.count(upper(c.element)))
        throw DesignError("component " + c.ref + " uses element \"" + c.element + "\" that the design does not hold");
      if (!symbols.count(upper(c.symbol)))
        throw DesignError("component " + c.ref + " uses symbol \"" + c.symbol + "\" that the design does not hold");
    }
  }
  for (const LayComponent& c : d.layout) {
    if (!elements.count(upper(c.element)))
      throw DesignError("layout component " + c.ref + " uses element \"" + c.element +
                        "\" that the design does not hold");
    if (!packages.count(upper(c.package)))
      throw DesignError("layout component " + c.ref + " uses package \"" + c.package +
                        "\" that the design does not hold");
  }
}

// --- writing

json writePoints(const std::vector<Vertex>& points) {
  json a = json::array();
  // Each vertex becomes an [x, y] pair, the form readPoints accepts.
  for (const Vertex& v : points) a.push_back(json::array({v.x, v.y}));
  return a;
}

json writeItems(const std::vector<GraphicItem>& items) {
  json a = json::array();
  for (const GraphicItem& g : items) {
    // type - 1 indexes kItemWords; saveDesign checks the range before this runs.
    a.push_back({{"type", kItemWords[static_cast<int>(g.type) - 1]},
                 {"layer", g.layer},
                 {"x1", g.x1},
                 {"y1", g.y1},
                 {"x2", g.x2},
                 {"y2", g.y2},
                 {"radius", g.radius},
                 {"startAngle", g.startAngle},
                 {"endAngle", g.endAngle},
                 {"width", g.width},
                 {"height", g.height},
                 {"text", g.text}});
    // Fields added later are written only when used, so older files keep their shape.
    json& item = a.back();
    if (g.rotation) item["rotation"] = g.rotation;
    // Each omitted value equals the default readItem gives for a missing key, so reading the file
    // back yields the same item.
    if (g.align != kAlignBottomLeft) item["align"] = g.align;
    if (!g.points.empty()) item["points"] = writePoints(g.points);
    if (g.filled) item["filled"] = true;
  }
  return a;
}

json toJson(const DesignData& d) {
  // Every list is written even when empty, so a saved file always holds each key.
  json root = json::object();
  root["name"] = d.name;
  json& elements = root["elements"] = json::array();
  for (const Element& e : d.elements) {
    json pp = json::array();
    for (const PinPad& p : e.pinPads) pp.push_back({{"symbolIndex", p.symbolIndex}, {"pin", p.pin}, {"pad", p.pad}});
    elements.push_back({{"name", e.name},
                        {"description", e.description},
                        {"symbols", e.symbols},
                        {"package", e.package},
                        {"pinPads", pp}});
  }
  json& symbols = root["symbols"] = json::array();
  for (const Symbol& s : d.symbols) {
    json pins = json::array();
    for (const Pin& p : s.pins)
      pins.push_back({{"name", p.name},
                      {"number", p.number},
                      {"x", p.x},
                      {"y", p.y},
                      {"length", p.length},
                      {"orientation", p.orientation},
                      {"electrical", p.electrical}});
    symbols.push_back(
        {{"name", s.name}, {"description", s.description}, {"items", writeItems(s.items)}, {"pins", pins}});
  }
  json& packages = root["packages"] = json::array();
  for (const Package& p : d.packages) {
    json pads = json::array();
    for (const Pad& q : p.pads)
      pads.push_back({{"name", q.name}, {"padstack", q.padstack}, {"x", q.x}, {"y", q.y}, {"rotation", q.rotation}});
    packages.push_back(
        {{"name", p.name}, {"description", p.description}, {"items", writeItems(p.items)}, {"pads", pads}});
  }
  json& padstacks = root["padstacks"] = json::array();
  for (const Padstack& p : d.padstacks) {
    json shapes = json::array();
    for (const PadShape& s : p.shapes) {
      shapes.push_back({{"layer", s.layer},
                        {"shape", kShapeWords[static_cast<int>(s.shape) - 1]},
                        {"width", s.width},
                        {"height", s.height}});
      json& shape = shapes.back();
      // radius, x and y are left out when 0, which is what readPadstack gives when they are
      // missing.
      if (s.radius) shape["radius"] = s.radius;
      if (s.x) shape["x"] = s.x;
      if (s.y) shape["y"] = s.y;
      if (!s.points.empty()) shape["points"] = writePoints(s.points);
    }
    padstacks.push_back({{"name", p.name},
                         {"description", p.description},
                         {"shapes", shapes},
                         {"drill", p.drill},
                         {"plated", p.plated}});
    // drillSlot is likewise written only when non-zero.
    if (p.drillSlot) padstacks.back()["drillSlot"] = p.drillSlot;
  }
  json& sheets = root["sheets"] = json::array();
  for (const Sheet& s : d.sheets) {
    json comps = json::array();
    for (const SchComponent& c : s.components)
      comps.push_back(
          {{"ref", c.ref}, {"element", c.element}, {"symbol", c.symbol}, {"page", c.page}, {"x", c.x}, {"y", c.y}});
    // parent is always written, including -1 for the root.
    sheets.push_back({{"name", s.name}, {"parent", s.parent}, {"pages", s.pages}, {"components", comps}});
  }
  json& layout = root["layout"] = json::array();
  for (const LayComponent& c : d.layout)
    layout.push_back({{"ref", c.ref},
                      {"element", c.element},
                      {"package", c.package},
                      {"x", c.x},
                      {"y", c.y},
                      {"rotation", c.rotation},
                      {"bottom", c.bottom}});
  // Layers are left out when empty; a missing list reads back as the same empty list.
  if (!d.layers.empty()) {
    json& layers = root["layers"] = json::array();
    for (const LayerSetting& l : d.layers) layers.push_back({{"number", l.number}, {"visible", l.visible}});
  }
  return root;
}

// Both word tables hold 6 words, so valid type and shape values run from 1 to 6.
bool validWord(int v, int count) { return v >= 1 && v <= count; }

}  // namespace

std::optional<DesignData> loadDesign(const std::string& path, std::string* error) {
  // Returns the design, or nullopt with the reason in *error when error is non-null. Every
  // refusal, with its path such as "symbols[1].pins[0]: ...", becomes that reason, and nothing is
  // thrown to the caller.
  auto fail = [&](const std::string& why) -> std::optional<DesignData> {
    if (error) *error = why;
    return std::nullopt;
  };
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open design file " + path);
    std::stringstream buf;
    // Reads the whole file into memory before parsing.
    buf << in.rdbuf();
    // With exceptions off, bad syntax yields a discarded value instead of a throw; the next line
    // checks for it.
    json root = json::parse(buf.str(), nullptr, false);
    if (root.is_discarded()) return fail("design file " + path + " is not valid JSON");
    if (!root.is_object()) return fail("design file " + path + " does not hold an object");
    DesignData d;
    // The design name is optional; a missing one leaves it empty.
    d.name = getString(root, "name", "design");
    d.elements = readList<Element>(root, "elements", readElement);
    d.symbols = readList<Symbol>(root, "symbols", readSymbol);
    d.packages = readList<Package>(root, "packages", readPackage);
    d.padstacks = readList<Padstack>(root, "padstacks", readPadstack);
    d.sheets = readList<Sheet>(root, "sheets", readSheet);
    d.layout = readList<LayComponent>(root, "layout", readLayComponent);
    d.layers = readList<LayerSetting>(root, "layers", readLayer);
    // Any reference or sheet-tree error refuses the whole file, and no partial design is returned.
    checkConsistency(d);
    return d;
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("unexpected failure reading " + path);
  }
}

bool saveDesign(const std::string& path, const DesignData& design, std::string* error) {
  try {
    // Checks the enum ranges first, because toJson indexes the word tables with value - 1, and an
    // out-of-range value would index past them. Returns true on success and leaves *error
    // untouched.
    for (const auto& s : design.symbols)
      for (const auto& g : s.items)
        if (!validWord(static_cast<int>(g.type), 6)) throw DesignError("symbol " + s.name + ": bad item type");
    for (const auto& p : design.packages)
      for (const auto& g : p.items)
        if (!validWord(static_cast<int>(g.type), 6)) throw DesignError("package " + p.name + ": bad item type");
    for (const auto& p : design.padstacks)
      for (const auto& s : p.shapes)
        if (!validWord(static_cast<int>(s.shape), 6)) throw DesignError("padstack " + p.name + ": bad pad shape");
    // Indented by two spaces, with a final newline.
    std::string text = toJson(design).dump(2) + "\n";
    // Never half a file and never none under the name, also after a power cut.
    std::string why;
    // replaceFile's reason becomes the error text.
    if (!replaceFile(path, text, &why)) throw DesignError(why);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  } catch (...) {
    if (error) *error = "unexpected failure writing " + path;
    return false;
  }
}

}  // namespace kov::kernel
