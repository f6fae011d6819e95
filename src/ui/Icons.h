#pragma once
// The explorer's images by the keys the models use ("FOLDERPART", "PART" ...),
// from the component's Qt resources.
#include <QIcon>
#include <QPixmap>
#include <map>
#include <string>

namespace kov::ui {

// Registers the component's resources (they live in a static library).
void ensureResources();

// The icon of an image key; a null icon for "" or an unknown key.
QIcon iconForKey(const std::string& key);
bool hasIcon(const std::string& key);
// The icon of a tool: its image key when that names one of our icons, else
// ours for the tool's name (the standard toolbar's commands), else none.
QIcon iconForTool(const std::string& toolName, const std::string& image);
// Icons looked up once per key, for views that draw many rows.
class IconCache {
 public:
  QIcon icon(const std::string& key);

 private:
  std::map<std::string, QIcon> icons_;
};

// The product picture of the splash window.
QPixmap productPicture();

}  // namespace kov::ui
