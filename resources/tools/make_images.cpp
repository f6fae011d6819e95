// Draws the explorer's own images (tree and list icons, the toolbar's commands,
// the splash picture) into PNG files. Run once after a change of the drawing;
// the PNGs are kept in resources/icons. Usage: kov_make_images <output folder>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Kind colours: element blue, symbol green, package amber, padstack copper.
const QColor kPart(40, 96, 176);
const QColor kSym(34, 139, 84);
const QColor kPkg(196, 128, 20);
const QColor kPad(184, 84, 44);

using Drawing = std::function<void(QPainter&)>;

// Draws in a 16 x 16 unit box at `size` pixels.
QImage render(int size, const Drawing& draw) {
  // Filled transparent, so whatever is not drawn stays see-through in the PNG.
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // All drawings use 16 x 16 unit coordinates; at size 32 each unit becomes 2 pixels.
  p.scale(size / 16.0, size / 16.0);
  draw(p);
  return image;
}

void folder(QPainter& p, bool open) {
  const QColor edge(150, 110, 30);
  p.setPen(QPen(edge, 0.6));
  // Back with its tab.
  QPainterPath back;
  // The back runs from x 1 to 14.5, with a tab rising to y 3 on its left.
  back.moveTo(1, 3);
  back.lineTo(6, 3);
  back.lineTo(7, 4.2);
  back.lineTo(14.5, 4.2);
  back.lineTo(14.5, 13.5);
  back.lineTo(1, 13.5);
  back.closeSubpath();
  p.setBrush(QColor(230, 186, 80));
  p.drawPath(back);
  // The front flap; an open folder leans it forward.
  QPainterPath front;
  if (open) {
    // The open flap's top edge reaches x 15.6, past the back's right edge at 14.5, while its
    // bottom ends at 13.8. This slant makes it lean forward.
    front.moveTo(3.2, 7);
    front.lineTo(15.6, 7);
    front.lineTo(13.8, 13.5);
    front.lineTo(1, 13.5);
  } else {
    front.moveTo(1, 6);
    front.lineTo(14.5, 6);
    front.lineTo(14.5, 13.5);
    front.lineTo(1, 13.5);
  }
  front.closeSubpath();
  // The gradient spans y 6 to 13.5, the closed flap's height; the open flap starts at 7, so it
  // uses only part of the range.
  QLinearGradient shade(0, 6, 0, 13.5);
  shade.setColorAt(0, QColor(252, 222, 130));
  shade.setColorAt(1, QColor(236, 192, 88));
  p.setBrush(shade);
  p.drawPath(front);
}

// A small badge with the kind colour in the folder's lower right corner.
void badge(QPainter& p, const QColor& colour) {
  p.setPen(QPen(Qt::white, 0.7));
  p.setBrush(colour);
  // The badge spans x 8.6 to 15.2 and y 8.4 to 15.0, inside the 16-unit box.
  p.drawRoundedRect(QRectF(8.6, 8.4, 6.6, 6.6), 1.4, 1.4);
}

void chip(QPainter& p, const QRectF& body, const QColor& colour) {
  p.setPen(QPen(QColor(150, 150, 150), 0.8));
  const int pins = 3;
  // Pins sit at (i + 0.5) / 3 of the body height. For body top 2.5 and height 11 they fall at y
  // 4.33, 8 and 11.67, each 1.6 units long outside the body.
  for (int i = 0; i < pins; ++i) {
    const double y = body.top() + body.height() * (i + 0.5) / pins;
    p.drawLine(QPointF(body.left() - 1.6, y), QPointF(body.left(), y));
    p.drawLine(QPointF(body.right(), y), QPointF(body.right() + 1.6, y));
  }
  // The body is drawn after the pins, so it covers their inner ends.
  p.setPen(QPen(colour.darker(160), 0.6));
  p.setBrush(colour);
  p.drawRoundedRect(body, 0.8, 0.8);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 170));
  p.drawEllipse(QPointF(body.left() + 1.4, body.top() + 1.4), 0.6, 0.6);
}

// With pins, the chip reaches from x 2.9 to 13.1.
void part(QPainter& p) { chip(p, QRectF(4.5, 2.5, 7, 11), kPart); }

void symbol(QPainter& p) {
  p.setPen(QPen(kSym.darker(130), 1.0));
  p.drawLine(QPointF(1, 5.5), QPointF(4, 5.5));
  p.drawLine(QPointF(1, 10.5), QPointF(4, 10.5));
  p.drawLine(QPointF(12, 8), QPointF(15, 8));
  QPainterPath tri;
  tri.moveTo(4, 2.5);
  tri.lineTo(12.5, 8);
  tri.lineTo(4, 13.5);
  tri.closeSubpath();
  p.setBrush(QColor(214, 240, 222));
  p.drawPath(tri);
}

void package(QPainter& p) {
  // A dashed outline for the package body, then three pads on each side at y 3, 7 and 11.
  p.setPen(QPen(kPkg.darker(150), 0.8, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(3.5, 1.5, 9, 13));
  p.setPen(QPen(kPkg.darker(140), 0.5));
  p.setBrush(kPkg);
  for (int i = 0; i < 3; ++i) {
    const double y = 3 + i * 4;
    p.drawRect(QRectF(1.5, y, 3.4, 2.2));
    p.drawRect(QRectF(11.1, y, 3.4, 2.2));
  }
}

void padstack(QPainter& p) {
  // The gradient's centre sits up and left of the disc's centre (8, 8), so the light spot falls
  // there.
  QRadialGradient copper(QPointF(6.5, 6.5), 8);
  copper.setColorAt(0, kPad.lighter(150));
  copper.setColorAt(1, kPad);
  p.setPen(QPen(kPad.darker(160), 0.7));
  p.setBrush(copper);
  p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
  p.setBrush(QColor(250, 250, 245));
  p.drawEllipse(QPointF(8, 8), 2.4, 2.4);
}

// The kind pictures again, shrunk into the folder badge.
void inBadge(QPainter& p, const Drawing& draw) {
  // save and restore keep the badge transform from reaching later drawing. Scaling by 5.4/16 fits
  // the 16-unit picture into x 9.2 to 14.6, which leaves 0.6 units of badge on the left and right.
  p.save();
  p.translate(9.2, 9.0);
  p.scale(5.4 / 16.0, 5.4 / 16.0);
  draw(p);
  p.restore();
}

// The same geometry as part, in near-white, so it shows on the coloured badge.
void whiteChip(QPainter& p) { chip(p, QRectF(4.5, 2.5, 7, 11), QColor(245, 245, 245)); }
void whiteSymbol(QPainter& p) {
  p.setPen(QPen(Qt::white, 2.0));
  QPainterPath tri;
  tri.moveTo(3, 2);
  tri.lineTo(13.5, 8);
  tri.lineTo(3, 14);
  tri.closeSubpath();
  p.setBrush(Qt::NoBrush);
  p.drawPath(tri);
}
void whitePackage(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  for (int i = 0; i < 3; ++i) {
    p.drawRect(QRectF(1, 1.5 + i * 5, 5, 3));
    p.drawRect(QRectF(10, 1.5 + i * 5, 5, 3));
  }
}
void whitePad(QPainter& p) {
  p.setPen(QPen(Qt::white, 2.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(8, 8), 5.2, 5.2);
}

void kindFolder(QPainter& p, bool open, const QColor& colour, const Drawing& mark) {
  // The order matters: each step paints over the one before.
  folder(p, open);
  badge(p, colour);
  inBadge(p, mark);
}

// ---- the toolbar commands

const QColor kSheetEdge(110, 120, 135);
const QColor kSheetLines(150, 170, 200);

// A sheet with a folded corner and lines of text.
void sheet(QPainter& p, const QRectF& r) {
  // The fold is capped at a third of the width: a sheet 8.5 wide gets 8.5 / 3 = 2.83.
  const double fold = std::min(3.0, r.width() / 3);
  QPainterPath outline;
  outline.moveTo(r.left(), r.top());
  outline.lineTo(r.right() - fold, r.top());
  outline.lineTo(r.right(), r.top() + fold);
  outline.lineTo(r.right(), r.bottom());
  outline.lineTo(r.left(), r.bottom());
  outline.closeSubpath();
  p.setPen(QPen(kSheetEdge, 0.7));
  p.setBrush(QColor(252, 252, 250));
  p.drawPath(outline);
  QPainterPath corner;
  corner.moveTo(r.right() - fold, r.top());
  corner.lineTo(r.right() - fold, r.top() + fold);
  corner.lineTo(r.right(), r.top() + fold);
  corner.closeSubpath();
  p.setBrush(QColor(214, 222, 232));
  p.drawPath(corner);
  p.setPen(QPen(kSheetLines, 0.8));
  int line = 0;
  // Text lines run 2 units apart from just below the fold; every third line (line % 3 == 2) ends 2
  // units shorter.
  for (double y = r.top() + fold + 1.6; y < r.bottom() - 1.2; y += 2, ++line) {
    const double right = r.right() - 1.6 - (line % 3 == 2 ? 2.0 : 0.0);
    p.drawLine(QPointF(r.left() + 1.6, y), QPointF(right, y));
  }
}

// A tapered blade from its root at the pivot to its tip.
void blade(QPainter& p, const QPointF& root, const QPointF& tip, double width) {
  const QPointF along = tip - root;
  const double length = std::hypot(along.x(), along.y());
  // across is the unit normal of the blade scaled to half its width; at the tip it shrinks to 15%,
  // which gives the taper.
  const QPointF across(-along.y() / length * width / 2, along.x() / length * width / 2);
  QPolygonF shape;
  shape << root + across << tip + across * 0.15 << tip - across * 0.15 << root - across;
  // The gradient runs across the blade, from one edge to the other.
  QLinearGradient steel(root - across, root + across);
  steel.setColorAt(0, QColor(236, 240, 244));
  steel.setColorAt(1, QColor(164, 174, 186));
  p.setPen(QPen(QColor(88, 96, 108), 0.55));
  p.setBrush(steel);
  p.drawPolygon(shape);
}

void cutTool(QPainter& p) {
  const QPointF pivot(8, 8.2);
  // Handles first: the blades cross over them.
  p.setPen(QPen(kPart.darker(120), 1.5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawLine(pivot, QPointF(6.2, 10.6));
  p.drawLine(pivot, QPointF(9.8, 10.6));
  p.drawEllipse(QPointF(4.9, 12.6), 2.0, 2.0);
  p.drawEllipse(QPointF(11.1, 12.6), 2.0, 2.0);
  // Each root lies to one side of the pivot and its tip on the other, so the two blades cross
  // above the pivot.
  blade(p, pivot + QPointF(-0.8, 0.9), QPointF(11.2, 1.0), 2.0);
  blade(p, pivot + QPointF(0.8, 0.9), QPointF(4.8, 1.0), 2.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 76, 86));
  p.drawEllipse(pivot, 0.7, 0.7);
}

void copyTool(QPainter& p) {
  // The second sheet is drawn last and overlaps the first's lower right.
  sheet(p, QRectF(1.5, 1.0, 8.5, 10.5));
  sheet(p, QRectF(6.0, 4.5, 8.5, 10.5));
}

void pasteTool(QPainter& p) {
  const QColor board(176, 124, 60);
  p.setPen(QPen(board.darker(150), 0.7));
  p.setBrush(board);
  p.drawRoundedRect(QRectF(1.5, 2.2, 10, 12.8), 1.0, 1.0);
  // The clip.
  p.setPen(QPen(QColor(96, 102, 112), 0.6));
  p.setBrush(QColor(196, 202, 210));
  p.drawRoundedRect(QRectF(4.0, 0.8, 5.0, 3.0), 0.8, 0.8);
  // The sheet is drawn last, over the board, partly outside its right edge.
  sheet(p, QRectF(6.5, 5.5, 8.0, 9.8));
}

void deleteTool(QPainter& p) {
  const QColor red(218, 56, 46);
  // A dark outline under the red stroke.
  const std::pair<QColor, double> strokes[] = {{red.darker(150), 3.4}, {red, 2.2}};
  for (const auto& [colour, width] : strokes) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
  }
}

// A card with a title bar and three rows of boxes and values.
void propertiesTool(QPainter& p) {
  p.setPen(QPen(kSheetEdge, 0.7));
  p.setBrush(QColor(252, 252, 250));
  p.drawRoundedRect(QRectF(1.5, 2.0, 13, 12), 0.8, 0.8);
  p.setPen(Qt::NoPen);
  p.setBrush(kPart);
  // The title bar is inset 0.35 from the card's edges, so the outline stays visible.
  p.drawRect(QRectF(1.85, 2.35, 12.3, 2.6));
  for (int row = 0; row < 3; ++row) {
    const double y = 6.6 + row * 2.5;
    p.setPen(QPen(kSheetEdge, 0.5));
    // Only the middle row's box is filled with the symbol green.
    p.setBrush(row == 1 ? kSym : QColor(240, 242, 246));
    p.drawRect(QRectF(3.0, y - 0.8, 1.6, 1.6));
    p.setPen(QPen(kSheetLines, 0.9));
    p.drawLine(QPointF(5.8, y), QPointF(row == 2 ? 10.5 : 12.8, y));
  }
}

bool save(const QString& folderPath, const QString& name, const Drawing& draw) {
  const bool small = render(16, draw).save(folderPath + "/" + name + ".png");
  const bool large = render(32, draw).save(folderPath + "/" + name + "@2x.png");
  return small && large;
}

// The product picture of the splash window: a board with traces and parts.
QImage splash() {
  QImage image(400, 160, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient board(0, 0, 400, 160);
  board.setColorAt(0, QColor(18, 70, 52));
  board.setColorAt(1, QColor(8, 40, 30));
  // The gradient fill covers every pixel, so the image needs no clearing first.
  p.fillRect(image.rect(), board);
  // Traces from the parts to pads along the edges.
  p.setPen(QPen(QColor(196, 150, 60), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Each trace has three points and starts at a pad on the board's edge.
  const QPointF traces[][3] = {{{20, 24}, {110, 24}, {128, 42}},    {{20, 136}, {110, 136}, {128, 118}},
                               {{380, 24}, {290, 24}, {272, 42}},   {{380, 136}, {290, 136}, {272, 118}},
                               {{200, 8}, {200, 30}, {200, 40}},     {{200, 152}, {200, 130}, {200, 120}},
                               {{20, 80}, {60, 80}, {90, 80}},       {{380, 80}, {340, 80}, {310, 80}}};
  for (const auto& t : traces) p.drawPolyline(t, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(222, 178, 84));
  // Pads go on each trace's first point, the edge end.
  for (const auto& t : traces) p.drawEllipse(t[0], 6, 6);
  // The main part in the middle, two small ones beside it.
  p.save();
  // The chip body 2..14 x 1..15 becomes pixels x 155 to 245 and y 41.6 to 120, with the trace ends
  // at x 128 and 272 just beyond its pins.
  p.translate(140, 36);
  p.scale(7.5, 5.6);
  chip(p, QRectF(2, 1, 12, 14), QColor(30, 30, 34));
  p.restore();
  // The small chips' bodies fall at x 71 to 85 and 315 to 329.
  for (double x : {62.0, 306.0}) {
    p.save();
    p.translate(x, 62);
    p.scale(2.0, 2.2);
    chip(p, QRectF(4.5, 2.5, 7, 11), QColor(40, 96, 176));
    p.restore();
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: kov_make_images <output folder>\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  // mkpath also creates missing parent folders; if this fails, the failure shows up later as
  // failed saves.
  QDir().mkpath(out);
  bool ok = true;
  struct Kind {
    const char* tag;
    QColor colour;
    Drawing mark;
    Drawing picture;
  };
  // For each kind: the tag names the files, the colour fills the badge, mark is the white picture
  // inside the badge, and picture is the plain list icon.
  const Kind kinds[] = {{"PART", kPart, whiteChip, part},
                        {"SYM", kSym, whiteSymbol, symbol},
                        {"PKG", kPkg, whitePackage, package},
                        {"PAD", kPad, whitePad, padstack}};
  for (const Kind& kind : kinds) {
    const QString tag = QString::fromLatin1(kind.tag);
    // save comes before && ok, so it still runs after an earlier failure; with ok first,
    // short-circuiting would skip the remaining files.
    ok = save(out, "FOLDER" + tag, [&](QPainter& p) { kindFolder(p, false, kind.colour, kind.mark); }) && ok;
    ok = save(out, "FOLDER" + tag + "OPEN", [&](QPainter& p) { kindFolder(p, true, kind.colour, kind.mark); }) && ok;
    ok = save(out, tag, kind.picture) && ok;
  }
  const std::pair<const char*, Drawing> tools[] = {{"CUT", cutTool},
                                                   {"COPY", copyTool},
                                                   {"PASTE", pasteTool},
                                                   {"DELETE", deleteTool},
                                                   {"PROPERTIES", propertiesTool}};
  for (const auto& [name, drawing] : tools) ok = save(out, QString::fromLatin1(name), drawing) && ok;
  ok = splash().save(out + "/SPLASH.png") && ok;
  if (!ok) std::fprintf(stderr, "kov_make_images: could not write into %s\n", argv[1]);
  // Returns 1 when any file failed; a missing argument returned 2 earlier.
  return ok ? 0 : 1;
}
