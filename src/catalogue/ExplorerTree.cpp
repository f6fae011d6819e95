/*
 * Builds and refreshes the explorer tree from one file list box per kind, each pointed at the
 * library directory. InitExplorer refreshes the boxes and clears the tree only when a kind's file
 * count changed or the caller forces it. It then adds each missing kind folder, project library
 * node and library file node through addMissing and AddNode. A refresh without a count change
 * therefore keeps the existing nodes, their expansion and the selection. File counts of the last
 * successful build are kept for the next comparison.
 */
#include "catalogue/ExplorerTree.h"

#include "catalogue/ExplorerView.h"
#include "host/Conversions.h"
#include "host/ExplorerOptions.h"
#include "host/ExplorerSettings.h"
#include "host/MessageBox.h"

namespace kov::catalogue {

namespace {

// Branches the tree builder creates; packages and padstacks have theirs only
// with the footprint branches option.
constexpr std::array<int, 2> kTreeKinds = {kElementKind, kSymbolKind};
constexpr std::array<int, 2> kFootprintKinds = {kPackageKind, kPadstackKind};

}  // namespace

ExplorerTree::ExplorerTree(host::Services& services, const host::ExplorerSettings& settings,
                           const host::Presentation& presentation, controls::TreeModel& tree, ExplorerView& view,
                           std::array<controls::FileListBox, kKindCount>& filLibs, const host::ExplorerOptions& options)
    : services_(services),
      settings_(settings),
      presentation_(presentation),
      tree_(tree),
      view_(view),
      filLibs_(filLibs),
      options_(options) {}

// Stops at the first box whose refresh fails and passes back its error text; the boxes of later
// kinds are left untouched.
bool ExplorerTree::refreshBoxes(std::string& error) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    controls::FileListBox& box = filLibs_[static_cast<std::size_t>(kind)];
    box.setPath(settings_.dirs.LibDir);
    box.setPattern(std::string(Kind(kind).pattern));
    if (!box.Refresh()) {
      error = box.error();
      return false;
    }
  }
  return true;
}

bool ExplorerTree::LibrariesChanged() {
  std::string error;
  // The refresh result is not checked here; the counts are compared as the boxes stand. Before the
  // first build every stored count is 0, so any kind with a file reports a change.
  refreshBoxes(error);
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (filLibs_[static_cast<std::size_t>(kind)].ListCount() != fileCounts_[static_cast<std::size_t>(kind)]) {
      return true;
    }
  }
  return false;
}

bool ExplorerTree::NodeMissing(const std::string& key) const { return tree_.find(key) == nullptr; }

controls::TreeNode* ExplorerTree::AddNode(const std::string& key, const std::string& image, const std::string& text,
                                          const std::string& relative) {
  // A relative key that is blank after trimming makes a root at the end; any other key names the
  // parent that gets the new node as a child.
  auto add = [&]() -> controls::TreeNode* {
    if (host::trimBlanks(relative).empty()) return tree_.add({}, controls::TreeRelation::Last, key, text, image);
    return tree_.add(relative, controls::TreeRelation::Child, key, text, image);
  };
  controls::TreeNode* added = nullptr;
  // On an empty tree the node is added first, so the lookup below finds it and its pointer is
  // returned. For a key already in a non-empty tree, only its text is set and nullptr is returned.
  if (tree_.count() == 0) added = add();
  if (controls::TreeNode* existing = key.empty() ? nullptr : tree_.find(key)) {
    existing->setText(text);
    return added;
  }
  return add();
}

controls::TreeNode* ExplorerTree::addMissing(const std::string& key, const std::string& text, std::string_view image,
                                             std::string_view selectedImage, std::string_view tag,
                                             const std::string& relative) {
  // An existing key yields nullptr, so callers set images, tag and sorting only on nodes created
  // just now.
  if (!NodeMissing(key)) return nullptr;
  controls::TreeNode* node = AddNode(key, std::string(image), text, relative);
  if (node == nullptr) return nullptr;
  node->setSelectedImage(std::string(selectedImage));
  node->setTag(std::string(tag));
  return node;
}

void ExplorerTree::addBranch(int kind) {
  const LibraryKind& k = Kind(kind);
  const std::string folderKey = kindFolderKey(kind);
  if (controls::TreeNode* folder =
          addMissing(folderKey, std::string(k.folderCaption), k.objectIcon, k.objectIcon, kFolderTag, "")) {
    // Only a newly created folder is made sorted; a kept folder keeps its state.
    folder->setSorted(true);
  }
  addMissing(projectLibraryKey(kind), std::string(kProjectLibraryText), k.folderIcon, k.openFolderIcon, kProjectTag,
             folderKey);
  // Each file name the box found gets a level-2 key under the folder; element file "a.PART" gives
  // "PART|2|a.PART".
  for (const std::string& file : filLibs_[static_cast<std::size_t>(kind)].entries()) {
    addMissing(libraryKey(kind, file), file, k.folderIcon, k.openFolderIcon, k.tag, folderKey);
  }
}

void ExplorerTree::removeBranch(int kind) {
  if (controls::TreeNode* folder = tree_.find(kindFolderKey(kind))) tree_.remove(*folder);
}

void ExplorerTree::InitExplorer(bool& force) {
  std::string error;
  // force is only raised here, never cleared, so a caller's request to rebuild stands. Without a
  // clear, addMissing skips every node that already exists.
  if (LibrariesChanged()) force = true;
  if (force) tree_.clear();
  tree_.setPathSeparator(",");
  // These flags are reset on every build, including one that fails below.
  view_.rightClickPending = false;
  view_.projectLibrary = false;

  // On failure the reason is shown and the counts keep their last values, so the next call
  // compares against the previous build again.
  if (!refreshBoxes(error)) {
    host::MessageBoxEx(services_, presentation_, error, 0, presentation_.explorerTitle);
    return;
  }
  // These counts become the reference for the next LibrariesChanged call.
  for (int kind = 0; kind < kKindCount; ++kind) {
    fileCounts_[static_cast<std::size_t>(kind)] =
        static_cast<int16_t>(filLibs_[static_cast<std::size_t>(kind)].ListCount());
  }
  for (const int kind : kTreeKinds) addBranch(kind);
  // The option may have been switched either way since the last build.
  for (const int kind : kFootprintKinds) {
    if (options_.footprintBranches())
      addBranch(kind);
    else
      removeBranch(kind);
  }
  // With nothing selected, as after a clear, the element folder that the element branch just
  // ensured is selected.
  if (tree_.selectedNode() == nullptr) tree_.select(tree_.find(kindFolderKey(kElementKind)));
}

int ExplorerTree::SelectedKind() const {
  const controls::TreeNode* node = tree_.selectedNode();
  if (node == nullptr) return kElementKind;
  // A key whose tag is none of the four kinds parses to -1 and falls back to the element kind.
  const int kind = NodeKey::Parse(node->key()).kind();
  return kind < 0 ? kElementKind : kind;
}

}  // namespace kov::catalogue
