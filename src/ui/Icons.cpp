#include "ui/Icons.h"

#include <QFile>
#include <QString>

static void registerKovexplrResources() { Q_INIT_RESOURCE(kovexplr); }

namespace kov::ui {

namespace {

QString iconPath(const std::string& key) {
  return QStringLiteral(":/kovexplr/icons/") + QString::fromStdString(key) + QStringLiteral(".png");
}

}  // namespace

void ensureResources() {
  static const bool once = [] {
    registerKovexplrResources();
    return true;
  }();
  (void)once;
}

bool hasIcon(const std::string& key) {
  ensureResources();
  return !key.empty() && QFile::exists(iconPath(key));
}

QIcon iconForKey(const std::string& key) {
  if (!hasIcon(key)) return {};
  return QIcon(iconPath(key));
}

QIcon IconCache::icon(const std::string& key) {
  auto it = icons_.find(key);
  if (it == icons_.end()) it = icons_.emplace(key, iconForKey(key)).first;
  return it->second;
}

QPixmap productPicture() {
  ensureResources();
  return QPixmap(QStringLiteral(":/kovexplr/icons/SPLASH.png"));
}

}  // namespace kov::ui
