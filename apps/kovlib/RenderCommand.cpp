/*
 * Renders one library object to a PNG without a window. The size and the library's kind are
 * checked from the arguments alone; then a workspace session opens, an empty design is opened in
 * the session's kernel, and the preview's object collector finds the object through the library
 * and the search sequences. The object numbers it yields are painted into offscreen QImages
 * through a painter surface, with a Qt GUI application created just before painting for the fonts.
 * Exit code 2 means bad arguments, 1 a failure once the workspace is reached, and 0 a written
 * file.
 */
#include "RenderCommand.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <vector>

#include "Commands.h"
#include "WorkspaceSession.h"
#include "catalogue/LibraryKinds.h"
#include "catalogue/ProjectUsage.h"
#include "catalogue/SequencePaths.h"
#include "controls/TextNoCase.h"
#include "kernel/Objects.h"
#include "partsdb/PartFields.h"
#include "preview/PreviewObjects.h"
#include "preview/PreviewPainting.h"
#include "ui/PainterSurface.h"

namespace kovlib {

namespace {

namespace fs = std::filesystem;
using kov::preview::PreviewKind;

// Upper bound on each side of the picture; parseSize enforces it and runRender quotes it in its
// error message.
constexpr int kLargestSide = 8000;
// The symbol field of an element's description (field 10).
constexpr std::size_t kSymbolField = 9;

// Accepts WIDTHxHEIGHT with x or X and optional spaces around each part: " 800 X 600 " gives 800
// and 600. Each part has at most five digits, so stoi cannot overflow. "0x10" and "9000x10" match
// the pattern but fail the range test.
bool parseSize(const std::string& text, int& width, int& height) {
  static const std::regex kSize(R"(^\s*(\d{1,5})\s*[xX]\s*(\d{1,5})\s*$)");
  std::smatch match;
  if (!std::regex_match(text, match, kSize)) return false;
  width = std::stoi(match[1].str());
  height = std::stoi(match[2].str());
  return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide;
}

// The element's symbols and package from its library's listing; false when
// the library holds no such element.
bool elementParts(kov::kernel::Kernel& kernel, const std::string& path, const std::string& name,
                  kov::preview::PreviewRequest& request) {
  // The header's object count sizes the record buffer. A missing or zero count means there is no
  // element to find, and so does a non-positive result from E_GetPartInfo.
  const std::optional<uint32_t> count = headerObjectCount(path);
  if (!count || *count == 0) return false;
  std::vector<kov::kernel::PartInfoRecord> records(*count);
  if (kernel.E_GetPartInfo(path, static_cast<int32_t>(records.size()), records.data()) <= 0) return false;
  for (const kov::kernel::PartInfoRecord& record : records) {
    // Names compare without case. request.name then takes the library's own spelling, which is the
    // one the success message prints.
    if (!kov::controls::equalsNoCase(record.name, name)) continue;
    const kov::partsdb::ElementFields fields = kov::partsdb::SplitDescription(record.description);
    request.name = record.name;
    // The symbols come only from the description's symbol field, and the package from the
    // description's package part.
    request.symbols = kov::preview::splitSymbolField(fields.fields[kSymbolField]);
    request.package = fields.package;
    return true;
  }
  return false;
}

// One pane's picture: the object fitted, on the background colour.
QImage paintPane(kov::kernel::Kernel& kernel, int32_t object, int width, int height, int32_t background,
                 bool allLayers) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  kov::ui::PainterSurface surface(image);
  // The kernel draws through a device context bound to the surface; the context is released only
  // when G_GetDC gave a positive handle.
  const int32_t dc = kernel.G_GetDC(&surface);
  const kov::kernel::ViewTransform view = kov::preview::fitObjectView(kernel, object, width, height);
  // When paintObject reports that it drew nothing, the begin/end pair alone fills the pane with
  // the background colour.
  if (!kov::preview::paintObject(kernel, dc, object, view, kov::kernel::kDrawNotTrueSize, background, allLayers)) {
    // Nothing to draw: the background alone.
    surface.begin(view, kov::kernel::kernelColour(background));
    surface.end();
  }
  if (dc > 0) kernel.G_DeleteDC(dc);
  return image;
}

// Qt's GUI application for the fonts, on the offscreen platform unless the caller chose one.
std::unique_ptr<QGuiApplication> guiApplication(const char* program) {
  // Returns null when an application already exists, so the caller's own application stays in use
  // and the unique_ptr owns nothing.
  if (QCoreApplication::instance() != nullptr) return nullptr;
  // A QT_QPA_PLATFORM value that is already set is left alone, so a caller can still choose a real
  // platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication keeps references to argc and argv, so they are statics that outlive this call
  // rather than locals.
  static int argc = 1;
  static std::string name;
  static char* argv[2] = {nullptr, nullptr};
  name = program != nullptr ? program : "kovlib";
  argv[0] = name.data();
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

// Both argument checks run before the workspace is opened, which is why their failures return 2
// while every later failure returns 1.
int runRender(const RenderOptions& o, const char* program, std::ostream& out, std::ostream& err) {
  int width = 0, height = 0;
  if (!parseSize(o.size, width, height)) {
    err << "kovlib: render: size " << o.size << " is not WIDTHxHEIGHT (1 to " << kLargestSide << " pixels each)\n";
    return 2;
  }
  // The kind comes from the file name's extension alone; the same index picks the library path and
  // the preview kind below.
  const int kind = kov::catalogue::kindIndexOfFileName(o.library);
  if (kind < 0) {
    err << "kovlib: render: " << o.library << " is not a library file name (.PART, .SYMBOL, .PACKAGE or .PADSTACK)\n";
    return 2;
  }
  WorkspaceSession session(err, "render");
  std::string why;
  if (!session.open(o.workspace, why)) {
    err << "kovlib: render: " << why << "\n";
    return 1;
  }
  const std::optional<std::string> path = session.libraryPath(o.library, kind);
  if (!path) {
    err << "kovlib: render: no library " << o.library << " in " << session.settings.dirs.LibDir << "\n";
    return 1;
  }
  const std::optional<std::string> listed = fs::path(*path).filename().string();

  // An empty design: the picture shows the library's object, not a design's namesake.
  kov::kernel::RealKernel& kernel = session.kernel;
  // A design with a single sheet and a single page; openDesign returning zero or less counts as
  // failure.
  kov::kernel::DesignData empty;
  empty.name = "render";
  empty.sheets = {kov::kernel::Sheet{"TOP", -1, {"Page1"}, {}}};
  if (kernel.openDesign(empty) <= 0) {
    err << "kovlib: render: the kernel opens no design\n";
    return 1;
  }
  // Set before the collector runs, so the object loads that follow see the padstack library list.
  kernel.E_SetString(kov::kernel::kPadstackLibrariesKey, kov::catalogue::padstackLibrariesValue(session.settings));

  kov::preview::PreviewRequest request;
  request.kind = static_cast<PreviewKind>(kind);
  request.name = o.name;
  if (request.kind == PreviewKind::Element && !elementParts(kernel, *path, o.name, request)) {
    err << "kovlib: render: no element " << o.name << " in " << *listed << "\n";
    return 1;
  }
  kov::preview::PreviewSources sources;
  sources.itemLibrary = *path;
  // Each of the four kinds gets its search sequence at the index of its kind number.
  for (int k = 0; k < 4; ++k)
    sources.search[static_cast<std::size_t>(k)] = kov::catalogue::searchSequencePaths(session.settings, k);
  const kov::preview::PreviewObjectsResult objects = kov::preview::PreviewObjects(kernel).collect(request, sources);
  // An empty result becomes object 0. For kinds other than elements, 0 means not found.
  const int32_t first = objects.numbers.empty() ? 0 : objects.numbers.front();
  // Elements were already checked by elementParts. One with no collected objects still renders,
  // and its panes then show only the background.
  if (request.kind != PreviewKind::Element && first == 0) {
    err << "kovlib: render: no object " << o.name << " in " << *listed << "\n";
    return 1;
  }

  // Created after the kernel work and before any painting, and held until the function returns,
  // after the file is saved.
  const std::unique_ptr<QGuiApplication> app = guiApplication(program);
  QImage picture;
  if (request.kind == PreviewKind::Element) {
    // The preview's two panes, one above the other.
    const int top = height / 2;
    const QImage symbol = paintPane(kernel, first, width, top, kov::kernel::kColourPreviewBackground, false);
    // The package pane draws all layers on its own background colour; the symbol pane draws one
    // layer.
    const QImage package =
        paintPane(kernel, objects.second, width, height - top, kov::kernel::kColourPreviewAllLayersBackground, true);
    picture = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.drawImage(0, 0, symbol);
    painter.drawImage(0, top, package);
  } else {
    picture = paintPane(kernel, first, width, height, kov::kernel::kColourPreviewBackground, false);
  }
  // The file is written as PNG whatever extension the output name has.
  if (!picture.save(QString::fromStdString(o.out), "PNG")) {
    err << "kovlib: render: cannot write " << o.out << "\n";
    return 1;
  }
  out << "Rendered " << request.name << " of " << *listed << " to " << o.out << " (" << width << "x" << height << ")\n";
  return 0;
}

}  // namespace kovlib
