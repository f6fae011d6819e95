#pragma once
// The explorer tree: the element and symbol branches with the kinds' library
// files and project libraries, built so that a refresh keeps expansion and
// selection while no library file was added or removed. The general option
// "Show Footprint Branches" adds package and padstack branches built alike.
#include <array>
#include <cstdint>
#include <string>

#include "catalogue/LibraryKinds.h"
#include "controls/FileListBox.h"
#include "controls/TreeModel.h"

namespace kov::host {
class Services;
struct ExplorerSettings;
struct Presentation;
struct ExplorerOptions;
}  // namespace kov::host

namespace kov::catalogue {

struct ExplorerView;

class ExplorerTree {
 public:
  ExplorerTree(host::Services& services, const host::ExplorerSettings& settings, const host::Presentation& presentation,
               controls::TreeModel& tree, ExplorerView& view, std::array<controls::FileListBox, kKindCount>& filLibs,
               const host::ExplorerOptions& options);

  // Builds or refreshes the tree; sets force when the library files changed
  // since the last build. A failure shows its description and ends the build.
  void InitExplorer(bool& force);

  // Adds a node (under relativeKey, or as a root when it is blank) or, when
  // a node with the key exists, gives it the text. Returns the node added.
  controls::TreeNode* AddNode(const std::string& key, const std::string& image, const std::string& text,
                              const std::string& relative);
  bool NodeMissing(const std::string& key) const;
  // Whether any kind's file count differs from the one of the last build.
  bool LibrariesChanged();
  // Kind index of the selected node (0 when none or another tag).
  int SelectedKind() const;

  // File counts of the last build, by kind.
  const std::array<int16_t, kKindCount>& LibraryFileCount() const { return fileCounts_; }

 private:
  // Points the boxes at the library directory; false with the reason.
  bool refreshBoxes(std::string& error);
  void addBranch(int kind);
  // Removes a kind's branch (its folder and everything under it).
  void removeBranch(int kind);
  // A node that is missing, with its images and tag.
  controls::TreeNode* addMissing(const std::string& key, const std::string& text, std::string_view image,
                                 std::string_view selectedImage, std::string_view tag, const std::string& relative);

  host::Services& services_;
  const host::ExplorerSettings& settings_;
  const host::Presentation& presentation_;
  controls::TreeModel& tree_;
  ExplorerView& view_;
  std::array<controls::FileListBox, kKindCount>& filLibs_;
  const host::ExplorerOptions& options_;
  std::array<int16_t, kKindCount> fileCounts_{};
};

}  // namespace kov::catalogue
