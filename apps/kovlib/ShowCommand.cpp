/*
 * Prints one library object, whole, as JSON or as text. runShow turns the file name into a library
 * kind, opens the workspace without its design, then finds and opens the library file for reading.
 * It loads the named object and checks that it is of the file's kind. objectJson turns the object
 * into ordered JSON, and the text form is printed from that JSON, so both forms carry the same
 * facts. A name that is not a library file exits with 2, any other failure with 1, and success
 * with 0.
 */
#include "ShowCommand.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <variant>

#include "WorkspaceSession.h"
#include "catalogue/LibraryKinds.h"
#include "catalogue/ListingRecords.h"
#include "kernel/LibraryFile.h"
#include "kernel/Objects.h"

namespace kovlib {

namespace {

using nlohmann::ordered_json;
namespace k = kov::kernel;

// Gives the lowercase word for a graphic item's type, used as the JSON "type" value and in the
// text form's Item lines.
const char* itemType(k::GraphicItem::Type type) {
  switch (type) {
    case k::GraphicItem::Type::Line: return "line";
    case k::GraphicItem::Type::Rect: return "rect";
    case k::GraphicItem::Type::Circle: return "circle";
    case k::GraphicItem::Type::Arc: return "arc";
    case k::GraphicItem::Type::Text: return "text";
    case k::GraphicItem::Type::Polygon: return "polygon";
  }
  // Reached only when the enum holds a value outside the listed cases.
  return "unknown";
}

// Gives the padstack shape's word for the "shape" key; like itemType it falls back to "unknown".
const char* shapeName(k::PadShape::Shape shape) {
  switch (shape) {
    case k::PadShape::Shape::Round: return "round";
    case k::PadShape::Shape::Rect: return "rect";
    case k::PadShape::Shape::Oblong: return "oblong";
    case k::PadShape::Shape::Octagon: return "octagon";
    case k::PadShape::Shape::RoundRect: return "roundrect";
    case k::PadShape::Shape::Polygon: return "polygon";
  }
  return "unknown";
}

// Each vertex becomes a two-element [x, y] array, the same pair form that point() later prints as
// "(x, y)".
ordered_json pointsJson(const std::vector<k::Vertex>& points) {
  ordered_json out = ordered_json::array();
  for (const k::Vertex& v : points) out.push_back({v.x, v.y});
  return out;
}

// Only the fields the item's type uses.
ordered_json itemJson(const k::GraphicItem& g) {
  // ordered_json keeps insertion order, so type and layer come first, the type's own keys next and
  // width last; a circle, for example, gives type, layer, centre, radius, width.
  ordered_json item = {{"type", itemType(g.type)}, {"layer", g.layer}};
  switch (g.type) {
    // Line and Rect keep their two points in x1,y1 and x2,y2, written as from and to.
    case k::GraphicItem::Type::Line:
    case k::GraphicItem::Type::Rect:
      item["from"] = {g.x1, g.y1};
      item["to"] = {g.x2, g.y2};
      break;
    // Circle and Arc both use x1,y1 as the centre; only Arc adds its two angles.
    case k::GraphicItem::Type::Circle:
      item["centre"] = {g.x1, g.y1};
      item["radius"] = g.radius;
      break;
    case k::GraphicItem::Type::Arc:
      item["centre"] = {g.x1, g.y1};
      item["radius"] = g.radius;
      item["startAngle"] = g.startAngle;
      item["endAngle"] = g.endAngle;
      break;
    case k::GraphicItem::Type::Text:
      item["at"] = {g.x1, g.y1};
      item["text"] = g.text;
      item["height"] = g.height;
      item["rotation"] = g.rotation;
      item["align"] = g.align;
      break;
    case k::GraphicItem::Type::Polygon: item["points"] = pointsJson(g.points); break;
  }
  item["width"] = g.width;
  return item;
}

// std::visit runs the lambda for whichever alternative the object holds. The if constexpr chains
// are resolved per alternative at compile time, so each branch may use members that only its type
// has.
ordered_json objectJson(const k::LibObject& object) {
  ordered_json out;
  std::visit(
      [&](const auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, k::Element>) {
          out["kind"] = "element";
        } else if constexpr (std::is_same_v<T, k::Symbol>) {
          out["kind"] = "symbol";
        } else if constexpr (std::is_same_v<T, k::Package>) {
          out["kind"] = "package";
        } else {
          out["kind"] = "padstack";
        }
        out["name"] = o.name;
        // printText reads the result back as an array of strings and prints one numbered Field
        // line for each.
        out["description"] = kov::catalogue::splitDescription(o.description, 0);
        if constexpr (std::is_same_v<T, k::Element>) {
          out["symbols"] = o.symbols;
          out["package"] = o.package;
          ordered_json map = ordered_json::array();
          // symbolIndex is stored as the object holds it; only the text form adds one when naming
          // the symbol.
          for (const k::PinPad& p : o.pinPads)
            map.push_back({{"symbol", p.symbolIndex}, {"pin", p.pin}, {"pad", p.pad}});
          out["pinPads"] = std::move(map);
        } else if constexpr (std::is_same_v<T, k::Symbol> || std::is_same_v<T, k::Package>) {
          ordered_json items = ordered_json::array();
          for (const k::GraphicItem& g : o.items) items.push_back(itemJson(g));
          out["items"] = std::move(items);
          ordered_json list = ordered_json::array();
          if constexpr (std::is_same_v<T, k::Symbol>) {
            for (const k::Pin& p : o.pins)
              list.push_back({{"number", p.number},
                              {"name", p.name},
                              {"at", {p.x, p.y}},
                              {"length", p.length},
                              {"orientation", p.orientation},
                              {"electrical", p.electrical}});
            out["pins"] = std::move(list);
          } else {
            for (const k::Pad& p : o.pads)
              list.push_back(
                  {{"name", p.name}, {"padstack", p.padstack}, {"at", {p.x, p.y}}, {"rotation", p.rotation}});
            out["pads"] = std::move(list);
          }
        } else {
          out["drill"] = o.drill;
          out["drillSlot"] = o.drillSlot;
          ordered_json shapes = ordered_json::array();
          for (const k::PadShape& s : o.shapes) {
            ordered_json shape = {{"layer", s.layer},   {"shape", shapeName(s.shape)}, {"width", s.width},
                                  {"height", s.height}, {"radius", s.radius},          {"offset", {s.x, s.y}}};
            // points is written only for shapes that have vertices, so the text form also prints
            // them only then.
            if (!s.points.empty()) shape["points"] = pointsJson(s.points);
            shapes.push_back(std::move(shape));
          }
          out["shapes"] = std::move(shapes);
        }
      },
      object);
  return out;
}

// Formats a two-element array as "(x, y)" using dump, so numbers keep their JSON spelling; [10,
// -2.5] gives "(10, -2.5)".
std::string point(const ordered_json& p) { return "(" + p[0].dump() + ", " + p[1].dump() + ")"; }

// The text form: one line per part, the same facts as the JSON.
void printText(const ordered_json& o, std::ostream& out) {
  // kind is always one of objectJson's four words, so kind[0] exists and the first letter can be
  // upper-cased: "package" prints as "Package".
  const std::string kind = o["kind"];
  out << char(std::toupper(kind[0])) << kind.substr(1) << " " << o["name"].get<std::string>() << "\n";
  const auto& fields = o["description"];
  // Field numbers start at 1, so the first description string prints as "Field 1: ...".
  for (std::size_t i = 0; i < fields.size(); ++i)
    out << "Field " << i + 1 << ": " << fields[i].get<std::string>() << "\n";
  if (kind == "element") {
    for (const auto& s : o["symbols"]) out << "Symbol " << s.get<std::string>() << "\n";
    out << "Package " << o["package"].get<std::string>() << "\n";
    // An element prints its symbols, its package and its pin map, then returns. For example,
    // symbolIndex 0, pin "3" and pad "A1" print "Pin 3 of symbol 1 -> pad A1".
    for (const auto& p : o["pinPads"])
      out << "Pin " << p["pin"].get<std::string>() << " of symbol " << p["symbol"].get<int>() + 1 << " -> pad "
          << p["pad"].get<std::string>() << "\n";
    return;
  }
  if (o.contains("items")) {
    for (const auto& g : o["items"]) {
      out << "Item " << g["type"].get<std::string>() << " layer " << g["layer"].dump();
      // Keys are probed in a fixed order, not the JSON's order, and only those itemJson wrote for
      // this type appear. Points come after the scalars, and text comes last on the line.
      for (const char* key : {"from", "to", "centre", "at"})
        if (g.contains(key)) out << " " << key << " " << point(g[key]);
      for (const char* key : {"radius", "startAngle", "endAngle", "height", "rotation", "align", "width"})
        if (g.contains(key)) out << " " << key << " " << g[key].dump();
      if (g.contains("points")) {
        out << " points";
        for (const auto& p : g["points"]) out << " " << point(p);
      }
      // The text is dumped as a JSON string, so it prints quoted and with escapes.
      if (g.contains("text")) out << " text " << g["text"].dump();
      out << "\n";
    }
  }
  if (o.contains("pins")) {
    // The pin number prints bare, while the name, length, orientation and electrical values print
    // through dump.
    for (const auto& p : o["pins"])
      out << "Pin " << p["number"].get<std::string>() << " " << p["name"].dump() << " at " << point(p["at"])
          << " length " << p["length"].dump() << " orientation " << p["orientation"].dump() << " electrical "
          << p["electrical"].dump() << "\n";
  }
  if (o.contains("pads")) {
    for (const auto& p : o["pads"])
      out << "Pad " << p["name"].get<std::string>() << " padstack " << p["padstack"].get<std::string>() << " at "
          << point(p["at"]) << " rotation " << p["rotation"].dump() << "\n";
  }
  if (o.contains("shapes")) {
    // Only padstacks carry "shapes", so this drill line heads the padstack's shape lines.
    out << "Drill " << o["drill"].dump() << " slot " << o["drillSlot"].dump() << "\n";
    for (const auto& s : o["shapes"]) {
      // Width and height are joined as WxH, e.g. "Shape layer 1 round 60x60 ...".
      out << "Shape layer " << s["layer"].dump() << " " << s["shape"].get<std::string>() << " " << s["width"].dump()
          << "x" << s["height"].dump() << " radius " << s["radius"].dump() << " offset " << point(s["offset"]);
      if (s.contains("points")) {
        out << " points";
        for (const auto& p : s["points"]) out << " " << point(p);
      }
      out << "\n";
    }
  }
}

}  // namespace

int runShow(const ShowOptions& o, std::ostream& out, std::ostream& err) {
  // Only a name with one of the four library extensions gets past here. Such a request error exits
  // with 2, and every later failure exits with 1.
  const int kind = kov::catalogue::kindIndexOfFileName(o.library);
  if (kind < 0) {
    err << "kovlib: show: " << o.library << " is not a library file name (.PART, .SYMBOL, .PACKAGE or .PADSTACK)\n";
    return 2;
  }
  WorkspaceSession session(err, "show");
  std::string why;
  // Design::Skip: show reads library files only, so the design is not loaded.
  if (!session.open(o.workspace, why, WorkspaceSession::Design::Skip)) {
    err << "kovlib: show: " << why << "\n";
    return 1;
  }
  const std::optional<std::string> path = session.libraryPath(o.library, kind);
  if (!path) {
    err << "kovlib: show: no library " << o.library << " in " << session.settings.dirs.LibDir << "\n";
    return 1;
  }
  // Only element files open with the element type; symbol, package and padstack files all open
  // with the symbol type. The kind check below then keeps the object to the file's kind.
  const auto type = kind == kov::catalogue::kElementKind ? k::LibType::Element : k::LibType::Symbol;
  auto lib = k::LibraryFile::open(*path, type, k::LibraryFile::Mode::Read, &why);
  if (!lib) {
    err << "kovlib: show: " << why << "\n";
    return 1;
  }
  const std::optional<k::LibObject> object = lib->load(o.name);
  // A symbol library also holds packages and padstacks: the object must be of the file's kind.
  const k::ObjectKind wanted = kind == kov::catalogue::kElementKind   ? k::ObjectKind::Element
                               : kind == kov::catalogue::kSymbolKind  ? k::ObjectKind::Symbol
                               : kind == kov::catalogue::kPackageKind ? k::ObjectKind::Package
                                                                      : k::ObjectKind::Padstack;
  // On a failed load, the reason comes from the library's own lastError.
  if (!object) {
    err << "kovlib: show: " << lib->lastError() << "\n";
    return 1;
  }
  // For example, a package named in a .SYMBOL file loads without error but is refused here with
  // exit 1.
  if (k::kindOf(*object) != wanted) {
    err << "kovlib: show: " << o.name << " in " << o.library << " is not of the library's kind\n";
    return 1;
  }
  const ordered_json json = objectJson(*object);
  // JSON is indented by two spaces. Both forms end with a newline.
  if (o.json)
    out << json.dump(2) << "\n";
  else
    printText(json, out);
  return 0;
}

}  // namespace kovlib
