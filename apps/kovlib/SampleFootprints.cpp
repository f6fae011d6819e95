/*
 * Builds the sample footprint library. Each FootprintBuilder method lays out one package in
 * millimetres: its pads, silkscreen, assembly outline and courtyard. It gets the pad stacks it
 * needs by shape and size from the shared PadstackRegistry. The registry names each stack from its
 * dimensions and creates it only on first request, so packages with equal pads share one stack.
 * buildSampleFootprints runs the package builders, registers the system stacks, builds the
 * single-pad system packages, and copies the registry's groups out last, so every stack requested
 * earlier is in the result.
 */
#include "SampleFootprints.h"

#include <algorithm>
#include <map>
#include <string>

#include "SampleGeometry.h"

namespace kovlib {
namespace {

using kov::kernel::Package;
using kov::kernel::Pad;
using kov::kernel::PadShape;
using kov::kernel::Padstack;
using Shape = kov::kernel::PadShape::Shape;

// Two-layer stack-up: 1 top, 2 bottom, 3 inner, 4 solder mask, 5 paste.
constexpr int32_t kTop = 1, kBottom = 2, kInner = 3, kMask = 4, kPaste = 5;

// Encodes a millimetre size as whole hundredths, rounded to nearest and zero-padded to at least
// three digits: 0.6 gives "060", 1.55 gives "155", 10.0 gives "1000".
std::string hundredths(double v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03ld", std::lround(v * 100));
  return buf;
}

kov::kernel::PadShape shapeOf(int32_t layer, Shape shape, double w, double h) {
  kov::kernel::PadShape s;
  s.layer = layer;
  s.shape = shape;
  s.width = mm(w);
  s.height = mm(h);
  return s;
}

// Short shape word for padstack descriptions. A rectangle with equal sides is called Square, and
// any shape not listed falls to Octagon.
const char* shapeWord(Shape s, double w, double h) {
  switch (s) {
    case Shape::Round: return "Round";
    case Shape::Rect: return w == h ? "Square" : "Rect";
    case Shape::Oblong: return "Oblong";
    default: return "Octagon";
  }
}

// Same mapping as shapeWord, but as the adjective that opens a description, e.g. Rectangular where
// shapeWord gives Rect.
const char* shapeAdjective(Shape s, double w, double h) {
  switch (s) {
    case Shape::Round: return "Round";
    case Shape::Rect: return w == h ? "Square" : "Rectangular";
    case Shape::Oblong: return "Oblong";
    default: return "Octagonal";
  }
}

// Equal sides print once followed by mm; otherwise the text is w x h mm.
std::string sizeText(double w, double h) { return w == h ? mmText(w) + " mm" : mmText(w) + " x " + mmText(h) + " mm"; }

// Collects the padstacks that packages ask for, keyed by name so each exists once.
class PadstackRegistry {
 public:
  // Decides which list group() returns a stack in. It is fixed when the stack is first added.
  enum class Group { Smd, Tht, System };

  // Returns the name of an SMD stack, creating the stack on first use. Round pads are named by
  // width alone; others by width X height, with SMDR_ for rectangles and SMDO_ otherwise. For
  // example, smd(Rect, 0.6, 0.9) yields SMDR_060X090.
  std::string smd(Shape shape, double w, double h) {
    std::string name = shape == Shape::Round ? "SMDC_" + hundredths(w)
                                             : std::string(shape == Shape::Rect ? "SMDR_" : "SMDO_") + hundredths(w) +
                                                   "X" + hundredths(h);
    // A name already present is reused unchanged, so the 0603 chip and LED-0603 share
    // SMDR_090X095.
    if (!stacks_.count(name)) {
      kov::kernel::Padstack p;
      p.name = name;
      p.description = kov::kernel::joinFields(
          {std::string(shapeAdjective(shape, w, h)) + " SMD pad " + sizeText(w, h), "SMD", shapeWord(shape, w, h)});
      // Copper on the top layer, a mask opening 0.1 mm larger in each dimension, and paste the
      // same size as the copper.
      p.shapes = {shapeOf(kTop, shape, w, h), shapeOf(kMask, shape, w + 0.1, h + 0.1), shapeOf(kPaste, shape, w, h)};
      p.drill = 0;
      add(Group::Smd, std::move(p));
    }
    return name;
  }

  // Through-hole stacks follow the same create-once rule, and the name adds the drill. tht(Rect,
  // 1.6, 2.4, 0.8) gives THR_160X240D080, while tht(Rect, 1.7, 1.7, 1.0) gives THS_170D100,
  // because round and square pads carry only the width.
  std::string tht(Shape shape, double w, double h, double drill) {
    std::string prefix = shape == Shape::Round ? "THC_" : shape == Shape::Oblong ? "THO_" : w == h ? "THS_" : "THR_";
    std::string size = (shape == Shape::Round || (shape == Shape::Rect && w == h))
                           ? hundredths(w)
                           : hundredths(w) + "X" + hundredths(h);
    std::string name = prefix + size + "D" + hundredths(drill);
    if (!stacks_.count(name)) {
      kov::kernel::Padstack p;
      p.name = name;
      p.description = kov::kernel::joinFields({std::string(shapeAdjective(shape, w, h)) + " through-hole pad " +
                                                   sizeText(w, h) + ", drill " + mmText(drill) + " mm",
                                               "THT", shapeWord(shape, w, h)});
      // Equal copper on top and bottom, a round inner-layer ring 0.5 mm wider than the drill, and
      // a mask opening 0.1 mm larger than the pad.
      p.shapes = {shapeOf(kTop, shape, w, h), shapeOf(kBottom, shape, w, h),
                  shapeOf(kInner, Shape::Round, drill + 0.5, drill + 0.5), shapeOf(kMask, shape, w + 0.1, h + 0.1)};
      p.drill = mm(drill);
      add(Group::Tht, std::move(p));
    }
    return name;
  }

  // System stacks are taken as the caller built them; their names are not derived here.
  void system(kov::kernel::Padstack p) { add(Group::System, std::move(p)); }

  // Iterates the name-keyed map, so each group comes out sorted by stack name.
  std::vector<kov::kernel::Padstack> group(Group g) const {
    std::vector<kov::kernel::Padstack> out;
    for (const auto& [name, entry] : stacks_)
      if (entry.first == g) out.push_back(entry.second);
    return out;
  }

 private:
  // map::emplace leaves an existing entry untouched. A second stack with the same name is
  // therefore dropped, and the first group assignment stays.
  void add(Group g, kov::kernel::Padstack p) {
    std::string name = p.name;
    stacks_.emplace(name, std::make_pair(g, std::move(p)));
  }
  std::map<std::string, std::pair<Group, kov::kernel::Padstack>> stacks_;
};

// Places one pad at (x, y) in millimetres. The rotation is stored as degrees times ten, so 90
// becomes 900.
kov::kernel::Pad pad(std::string name, std::string padstack, double x, double y, int rotationDeg = 0) {
  kov::kernel::Pad p;
  p.name = std::move(name);
  p.padstack = std::move(padstack);
  p.x = mm(x);
  p.y = mm(y);
  p.rotation = rotationDeg * 10;
  return p;
}

// Joins the package text, SMD or THT, and the pad count, using the singular only for exactly one
// pad.
std::string packageDescription(const std::string& what, bool smd, size_t pads) {
  return kov::kernel::joinFields({what, smd ? "SMD" : "THT", std::to_string(pads) + (pads == 1 ? " pad" : " pads")});
}

// Name text, assembly outline and courtyard common to every package.
void addOutline(kov::kernel::Package& p, double bodyW, double bodyH, double courtW, double courtH) {
  // Body and courtyard rectangles are centred on the origin. The name text sits 0.8 mm beyond the
  // courtyard's positive-y edge.
  p.items.push_back(rect(kLayerAssembly, -bodyW / 2, -bodyH / 2, bodyW / 2, bodyH / 2, 0.1));
  p.items.push_back(rect(kLayerCourtyard, -courtW / 2, -courtH / 2, courtW / 2, courtH / 2, 0.05));
  p.items.push_back(text(kLayerNamesTop, 0, courtH / 2 + 0.8, 1.0, ">NAME"));
}

class FootprintBuilder {
 public:
  PadstackRegistry stacks;

  // Two-terminal chip: pads at +-c on the x axis.
  kov::kernel::Package chip(const std::string& name, const std::string& what, double c, double padW, double padH,
                            double bodyL, double bodyW, bool polarised) {
    kov::kernel::Package p;
    p.name = name;
    std::string ps = stacks.smd(Shape::Rect, padW, padH);
    p.pads = {pad("1", ps, -c, 0), pad("2", ps, c, 0)};
    // Silk lines run just outside the wider of body and pad, and stop 0.15 mm short of the pads'
    // inner edges. For 0603 (c 0.8, pad 0.9 x 0.95, body width 0.8): silkY = 0.475 + 0.15 = 0.625
    // and silkX = 0.8 - 0.45 - 0.15 = 0.2.
    double silkY = std::max(bodyW, padH) / 2 + 0.15;
    // The 0.05 floor keeps the line from shrinking to nothing or reversing when pads are close;
    // for 0402 the value is 0.075.
    double silkX = std::max(0.05, c - padW / 2 - 0.15);
    p.items.push_back(line(kLayerSilkTop, -silkX, silkY, silkX, silkY, 0.12));
    p.items.push_back(line(kLayerSilkTop, -silkX, -silkY, silkX, -silkY, 0.12));
    // Polarity bar 0.25 mm outside the outer edge of pad 1, on the negative-x side.
    if (polarised)
      p.items.push_back(line(kLayerSilkTop, -c - padW / 2 - 0.25, -silkY, -c - padW / 2 - 0.25, silkY, 0.12));
    // The courtyard spans both pads plus 0.25 mm on each side. For 0603 it is 1.6 + 0.9 + 0.5 =
    // 3.0 wide by 0.95 + 0.5 = 1.45 high.
    addOutline(p, bodyL, bodyW, 2 * c + padW + 0.5, std::max(bodyW, padH) + 0.5);
    p.description = packageDescription(what, true, p.pads.size());
    return p;
  }

  kov::kernel::Package sot23() {
    kov::kernel::Package p;
    p.name = "SOT-23";
    std::string ps = stacks.smd(Shape::Rect, 0.6, 0.9);
    // Pads 1 and 2 sit 1.9 mm apart on the negative-y side, with pad 3 alone opposite. The silk
    // circle near pad 1 marks it.
    p.pads = {pad("1", ps, -0.95, -1.1), pad("2", ps, 0.95, -1.1), pad("3", ps, 0, 1.1)};
    p.items.push_back(line(kLayerSilkTop, -1.55, 0.2, -1.55, -0.3, 0.12));
    p.items.push_back(line(kLayerSilkTop, 1.55, 0.2, 1.55, -0.3, 0.12));
    p.items.push_back(circle(kLayerSilkTop, -1.6, -1.5, 0.1, 0.2));
    addOutline(p, 2.9, 1.3, 3.6, 3.2);
    p.description = packageDescription("SOT-23, 3 leads, 0.95 mm pitch", true, 3);
    return p;
  }

  kov::kernel::Package soic(int n, double bodyL) {
    kov::kernel::Package p;
    p.name = "SOIC-" + std::to_string(n);
    std::string ps = stacks.smd(Shape::Oblong, 0.6, 1.55);
    // Pads 1..half run left to right along y = -2.7, and the rest continue right to left along y =
    // +2.7, so numbering goes round the body. For SOIC-8 the x offsets are -1.5 to 1.5 pitches,
    // putting pad 4 at x = 1.905 and pad 5 directly opposite it.
    const int half = n / 2;
    const double pitch = 1.27, row = 2.7;
    for (int i = 0; i < half; ++i)
      p.pads.push_back(pad(std::to_string(i + 1), ps, (i - (half - 1) / 2.0) * pitch, -row));
    for (int k = 0; k < half; ++k)
      p.pads.push_back(pad(std::to_string(half + k + 1), ps, ((half - 1 - k) - (half - 1) / 2.0) * pitch, row));
    p.items.push_back(rect(kLayerSilkTop, -bodyL / 2, -1.95, bodyL / 2, 1.95, 0.12));
    p.items.push_back(circle(kLayerSilkTop, -bodyL / 2 + 0.6, -1.35, 0.25, 0.12));
    addOutline(p, bodyL, 3.9, bodyL + 0.6, 7.0);
    p.description = packageDescription("SOIC " + std::to_string(n) + " leads, 1.27 mm pitch, 3.9 mm body", true, n);
    return p;
  }

  kov::kernel::Package dip(int n, double bodyL) {
    kov::kernel::Package p;
    p.name = "DIP-" + std::to_string(n);
    // Pad 1 gets a rectangular stack and the others oblong ones of the same size and drill, which
    // marks pin 1.
    std::string first = stacks.tht(Shape::Rect, 1.6, 2.4, 0.8);
    std::string other = stacks.tht(Shape::Oblong, 1.6, 2.4, 0.8);
    // Same round-the-body numbering as soic, with the rows 7.62 mm apart.
    const int half = n / 2;
    const double pitch = 2.54, row = 3.81;
    for (int i = 0; i < half; ++i)
      p.pads.push_back(pad(std::to_string(i + 1), i == 0 ? first : other, (i - (half - 1) / 2.0) * pitch, -row));
    for (int k = 0; k < half; ++k)
      p.pads.push_back(pad(std::to_string(half + k + 1), other, ((half - 1 - k) - (half - 1) / 2.0) * pitch, row));
    p.items.push_back(rect(kLayerSilkTop, -bodyL / 2, -2.2, bodyL / 2, 2.2, 0.15));
    // Notch arc centred on the body's left edge, at the pad-1 end.
    p.items.push_back(arc(kLayerSilkTop, -bodyL / 2, 0, 1.0, 270, 90, 0.15));
    addOutline(p, bodyL, 6.35, bodyL + 1.0, 10.2);
    p.description = packageDescription("DIP " + std::to_string(n) + " pins, 2.54 mm pitch, 7.62 mm rows", false, n);
    return p;
  }

  // Quad flat package: n/4 pads per side, numbered counter-clockwise from the
  // top of the left side.
  kov::kernel::Package tqfp(int n, double body, double pitch, double c, double padW) {
    kov::kernel::Package p;
    p.name = "TQFP-" + std::to_string(n);
    std::string ps = stacks.smd(Shape::Rect, padW, 1.5);
    // Each side has m pads centred on its axis. For TQFP-32, m = 8 and off = 3.5, so pad 1 is at
    // (-4.25, 2.8) and pad 8 at (-4.25, -2.8). Pad 9 then starts the bottom row at (-2.8, -4.25).
    const int m = n / 4;
    const double off = (m - 1) / 2.0;
    int num = 1;
    // Left and right pads are rotated 90 degrees so the stack's 1.5 mm length points away from the
    // body on every side.
    for (int k = 0; k < m; ++k) p.pads.push_back(pad(std::to_string(num++), ps, -c, (off - k) * pitch, 90));
    for (int k = 0; k < m; ++k) p.pads.push_back(pad(std::to_string(num++), ps, (k - off) * pitch, -c));
    for (int k = 0; k < m; ++k) p.pads.push_back(pad(std::to_string(num++), ps, c, (k - off) * pitch, 90));
    for (int k = 0; k < m; ++k) p.pads.push_back(pad(std::to_string(num++), ps, (off - k) * pitch, c));
    const double h = body / 2;
    p.items.push_back(rect(kLayerSilkTop, -h, -h, h, h, 0.12));
    // Pin-1 dot in the body's top-left corner, plus a line running from the body edge out toward
    // pad 1 along the top edge.
    p.items.push_back(circle(kLayerSilkTop, -h + 0.8, h - 0.8, 0.3, 0.12));
    p.items.push_back(line(kLayerSilkTop, -h - 0.3, h, -c - 0.75, h, 0.12));
    // The courtyard reaches 1 mm past the pad centre lines, which is 0.25 mm beyond the outer ends
    // of the 1.5 mm pads.
    addOutline(p, body, body, 2 * c + 2.0, 2 * c + 2.0);
    p.description = packageDescription("TQFP " + std::to_string(n) + " leads, " + mmText(pitch) + " mm pitch, " +
                                           mmText(body) + " x " + mmText(body) + " mm body",
                                       true, n);
    return p;
  }

  kov::kernel::Package header(int rows, int cols) {
    kov::kernel::Package p;
    char name[32];
    // Columns are padded to two digits: header(1, 5) gives HDR-1X05, and header(2, 20) gives
    // HDR-2X20.
    std::snprintf(name, sizeof name, "HDR-%dX%02d", rows, cols);
    p.name = name;
    std::string first = stacks.tht(Shape::Rect, 1.7, 1.7, 1.0);
    std::string other = stacks.tht(Shape::Round, 1.7, 1.7, 1.0);
    // Positions run from y = +off pitches downward. Any rows value other than 1 lays out two pads
    // per position, odd numbers at x = -1.27 and even numbers at +1.27.
    const double pitch = 2.54, off = (cols - 1) / 2.0;
    int num = 1;
    for (int k = 0; k < cols; ++k) {
      double y = (off - k) * pitch;
      if (rows == 1) {
        p.pads.push_back(pad(std::to_string(num), num == 1 ? first : other, 0, y));
        ++num;
      } else {
        p.pads.push_back(pad(std::to_string(num), num == 1 ? first : other, -pitch / 2, y));
        ++num;
        p.pads.push_back(pad(std::to_string(num++), other, pitch / 2, y));
      }
    }
    // The silk outline measures rows by cols pitches, with a pin-1 tick to its left covering the
    // top 1.27 mm.
    const double w = rows * pitch, h = cols * pitch;
    p.items.push_back(rect(kLayerSilkTop, -w / 2, -h / 2, w / 2, h / 2, 0.15));
    p.items.push_back(line(kLayerSilkTop, -w / 2 - 0.5, h / 2 - 1.27, -w / 2 - 0.5, h / 2, 0.15));
    addOutline(p, w, h, w + 0.6, h + 0.6);
    p.description = packageDescription(
        "Pin header " + std::to_string(rows) + " x " + std::to_string(cols) + ", 2.54 mm pitch", false, p.pads.size());
    return p;
  }

  kov::kernel::Package radialCap() {
    kov::kernel::Package p;
    p.name = "CAP-RAD-5X11";
    // Pad 1, next to the "+" text, uses the square stack; the two pads are 2.0 mm apart.
    p.pads = {pad("1", stacks.tht(Shape::Rect, 1.6, 1.6, 0.8), -1.0, 0),
              pad("2", stacks.tht(Shape::Round, 1.6, 1.6, 0.8), 1.0, 0)};
    p.items.push_back(circle(kLayerSilkTop, 0, 0, 2.65, 0.15));
    p.items.push_back(text(kLayerSilkTop, -2.0, 1.2, 1.0, "+"));
    addOutline(p, 5.0, 5.0, 6.0, 6.0);
    p.description = packageDescription("Radial electrolytic 5 mm diameter, 2.0 mm pitch", false, 2);
    return p;
  }

  kov::kernel::Package axial() {
    kov::kernel::Package p;
    p.name = "DO-35";
    // Pads are 7.62 mm apart. The wider silk line near pad 1 marks polarity, and the assembly
    // lines draw each lead from the body to its pad.
    p.pads = {pad("1", stacks.tht(Shape::Rect, 1.6, 1.6, 0.8), -3.81, 0),
              pad("2", stacks.tht(Shape::Round, 1.6, 1.6, 0.8), 3.81, 0)};
    p.items.push_back(rect(kLayerSilkTop, -2.0, -1.0, 2.0, 1.0, 0.15));
    p.items.push_back(line(kLayerSilkTop, -1.4, -1.0, -1.4, 1.0, 0.3));
    p.items.push_back(line(kLayerAssembly, -3.81, 0, -2.0, 0, 0.5));
    p.items.push_back(line(kLayerAssembly, 2.0, 0, 3.81, 0, 0.5));
    addOutline(p, 4.0, 2.0, 9.8, 2.6);
    p.description = packageDescription("Axial DO-35, 7.62 mm pitch", false, 2);
    return p;
  }

  kov::kernel::Package led5mm() {
    kov::kernel::Package p;
    p.name = "LED-5MM";
    p.pads = {pad("1", stacks.tht(Shape::Rect, 1.8, 1.8, 0.9), -1.27, 0),
              pad("2", stacks.tht(Shape::Round, 1.8, 1.8, 0.9), 1.27, 0)};
    // The line at x = 2.51 joins the arc's two ends, since 2.9 cos 30 is about 2.51 and 2.9 sin 30
    // is 1.45.
    p.items.push_back(arc(kLayerSilkTop, 0, 0, 2.9, 30, 330, 0.15));
    p.items.push_back(line(kLayerSilkTop, 2.51, -1.45, 2.51, 1.45, 0.15));
    addOutline(p, 5.8, 5.8, 6.6, 6.6);
    p.description = packageDescription("LED 5 mm round, 2.54 mm pitch", false, 2);
    return p;
  }

  kov::kernel::Package sod123() {
    kov::kernel::Package p;
    p.name = "SOD-123";
    std::string ps = stacks.smd(Shape::Rect, 0.9, 1.2);
    p.pads = {pad("1", ps, -1.65, 0), pad("2", ps, 1.65, 0)};
    p.items.push_back(line(kLayerSilkTop, -0.9, 0.95, 0.9, 0.95, 0.12));
    p.items.push_back(line(kLayerSilkTop, -0.9, -0.95, 0.9, -0.95, 0.12));
    // Thicker bar toward pad 1 marks polarity.
    p.items.push_back(line(kLayerSilkTop, -0.6, -0.95, -0.6, 0.95, 0.2));
    addOutline(p, 2.7, 1.6, 4.8, 2.2);
    p.description = packageDescription("SOD-123 diode, 2 leads", true, 2);
    return p;
  }

  // Single-pad system package around one system padstack.
  kov::kernel::Package single(const std::string& name, const std::string& what, const std::string& padstack,
                              double ring, bool smd) {
    kov::kernel::Package p;
    p.name = name;
    // The padstack name is stored as given. buildSampleFootprints registers each system stack
    // before calling this.
    p.pads = {pad("1", padstack, 0, 0)};
    p.items.push_back(circle(kLayerAssembly, 0, 0, ring, 0.1));
    addOutline(p, 2 * ring, 2 * ring, 2 * ring + 0.5, 2 * ring + 0.5);
    p.description = packageDescription(what, smd, 1);
    return p;
  }
};

// Builds a stack for the System group. Its shape word is always Round, and the drill is converted
// from millimetres, with 0 for the fiducial as for SMD stacks.
kov::kernel::Padstack systemStack(const std::string& name, const std::string& what, const std::string& type,
                                  std::vector<kov::kernel::PadShape> shapes, double drill, bool plated) {
  kov::kernel::Padstack p;
  p.name = name;
  p.description = kov::kernel::joinFields({what, type, "Round"});
  p.shapes = std::move(shapes);
  p.drill = mm(drill);
  p.plated = plated;
  return p;
}

}  // namespace

SampleFootprints buildSampleFootprints() {
  FootprintBuilder b;
  SampleFootprints f;

  // Arguments are the pad centre offset, pad width and height, body length and width, then the
  // polarity flag.
  f.discrete.push_back(b.chip("0402", "Chip 0402 (1005 metric)", 0.5, 0.55, 0.6, 1.0, 0.5, false));
  f.discrete.push_back(b.chip("0603", "Chip 0603 (1608 metric)", 0.8, 0.9, 0.95, 1.6, 0.8, false));
  f.discrete.push_back(b.chip("0805", "Chip 0805 (2012 metric)", 0.95, 1.0, 1.45, 2.0, 1.25, false));
  f.discrete.push_back(b.chip("1206", "Chip 1206 (3216 metric)", 1.5, 1.15, 1.8, 3.2, 1.6, false));
  f.discrete.push_back(b.chip("LED-0603", "Chip LED 0603 (1608 metric)", 0.8, 0.9, 0.95, 1.6, 0.8, true));
  f.discrete.push_back(b.chip("LED-0805", "Chip LED 0805 (2012 metric)", 0.95, 1.0, 1.45, 2.0, 1.25, true));
  f.discrete.push_back(b.sod123());
  f.discrete.push_back(b.axial());
  f.discrete.push_back(b.radialCap());
  f.discrete.push_back(b.led5mm());

  f.ic.push_back(b.sot23());
  f.ic.push_back(b.soic(8, 4.9));
  f.ic.push_back(b.soic(14, 8.65));
  f.ic.push_back(b.soic(16, 9.9));
  f.ic.push_back(b.dip(8, 9.8));
  f.ic.push_back(b.dip(14, 19.3));
  f.ic.push_back(b.tqfp(32, 7.0, 0.8, 4.25, 0.55));
  f.ic.push_back(b.tqfp(44, 10.0, 0.8, 5.7, 0.55));
  f.ic.push_back(b.tqfp(64, 10.0, 0.5, 5.7, 0.3));

  // Single-row headers 1x2 through 1x10, then double-row 2x5, 2x10 and 2x20.
  for (int cols = 2; cols <= 10; ++cols) f.connector.push_back(b.header(1, cols));
  for (int cols : {5, 10, 20}) f.connector.push_back(b.header(2, cols));

  // System stacks are registered before the single-pad packages that name them.
  b.stacks.system(systemStack("FID_100", "Fiducial 1.00 mm, mask opening 2.00 mm", "Fiducial",
                              {shapeOf(kTop, Shape::Round, 1.0, 1.0), shapeOf(kMask, Shape::Round, 2.0, 2.0)}, 0,
                              true));
  b.stacks.system(systemStack("MH_600D320", "Mounting hole M3, pad 6.00 mm, drill 3.20 mm", "Mounting hole",
                              {shapeOf(kTop, Shape::Round, 6.0, 6.0), shapeOf(kBottom, Shape::Round, 6.0, 6.0),
                               shapeOf(kMask, Shape::Round, 6.1, 6.1)},
                              3.2, true));
  b.stacks.system(systemStack("VIA_060D030", "Via 0.60 mm, drill 0.30 mm", "Via",
                              {shapeOf(kTop, Shape::Round, 0.6, 0.6), shapeOf(kBottom, Shape::Round, 0.6, 0.6),
                               shapeOf(kInner, Shape::Round, 0.6, 0.6)},
                              0.3, true));
  // ring sets the assembly circle radius and the courtyard size. The mounting hole passes false,
  // so its description says THT.
  f.system.push_back(b.single("FIDUCIAL-1MM", "Fiducial mark 1 mm", "FID_100", 1.0, true));
  f.system.push_back(b.single("MH-M3", "Mounting hole M3, plated", "MH_600D320", 3.2, false));
  // The test point asks for an ordinary SMD stack, SMDC_100, so that stack is listed in the Smd
  // group rather than with the system stacks.
  f.system.push_back(b.single("TP-1MM", "Test point 1 mm", b.stacks.smd(Shape::Round, 1.0, 1.0), 0.75, true));

  // Groups are read only after every package and stack has been requested; reading them earlier
  // would miss stacks added later.
  f.smd = b.stacks.group(PadstackRegistry::Group::Smd);
  f.tht = b.stacks.group(PadstackRegistry::Group::Tht);
  f.systemPadstacks = b.stacks.group(PadstackRegistry::Group::System);
  return f;
}

}  // namespace kovlib
