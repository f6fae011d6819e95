/*
 * Serves the explorer's icons from compiled-in Qt resources by image key. Each lookup first makes
 * sure the resources are registered. Tools fall back from their image key to a fixed name table,
 * and IconCache keeps one icon per key.
 */
#include "ui/Icons.h"

#include <QFile>
#include <QString>

#include "controls/TextNoCase.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped out here.
static void registerKovexplrResources() { Q_INIT_RESOURCE(kovexplr); }

namespace kov::ui {

namespace {

QString iconPath(const std::string& key) {
  return QStringLiteral(":/kovexplr/icons/") + QString::fromStdString(key) + QStringLiteral(".png");
}

struct ToolImage {
  const char* tool;
  const char* key;
};

constexpr ToolImage kToolImages[] = {{"mnuCut", "CUT"},
                                     {"mnuCopy", "COPY"},
                                     {"mnuPaste", "PASTE"},
                                     {"mnuDelete", "DELETE"},
                                     {"mnuProperties", "PROPERTIES"}};

}  // namespace

void ensureResources() {
  // The function-local static runs the registration only once, even with concurrent callers.
  static const bool once = [] {
    registerKovexplrResources();
    return true;
  }();
  (void)once;
}

bool hasIcon(const std::string& key) {
  ensureResources();
  // An empty key is refused before a path is built.
  return !key.empty() && QFile::exists(iconPath(key));
}

QIcon iconForKey(const std::string& key) {
  if (!hasIcon(key)) return {};
  return QIcon(iconPath(key));
}

QIcon iconForTool(const std::string& toolName, const std::string& image) {
  // The image key takes precedence; the tool name is compared without regard to case.
  if (hasIcon(image)) return iconForKey(image);
  for (const ToolImage& entry : kToolImages) {
    if (controls::equalsNoCase(toolName, entry.tool)) return iconForKey(entry.key);
  }
  return {};
}

QIcon IconCache::icon(const std::string& key) {
  auto it = icons_.find(key);
  // Unknown keys are cached too, as null icons, so repeated misses skip the file check.
  if (it == icons_.end()) it = icons_.emplace(key, iconForKey(key)).first;
  return it->second;
}

QPixmap productPicture() {
  ensureResources();
  return QPixmap(QStringLiteral(":/kovexplr/icons/SPLASH.png"));
}

}  // namespace kov::ui
