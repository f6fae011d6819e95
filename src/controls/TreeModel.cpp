/*
 * The model owns every node through a map keyed by an increasing serial, which gives the adding
 * order and lets a node's survival be checked after a handler runs. A key index and the per-parent
 * child vectors hold plain pointers into that map. Nodes report their edits back to the model,
 * which keeps sorted sibling lists in order and forwards each change to the optional TreeObserver.
 * Removal clears the selection, drop highlight and edit that lie in the removed branch before the
 * observer is told and the nodes are freed.
 */
#include "controls/TreeModel.h"

#include <algorithm>
#include <iterator>

#include "controls/TextNoCase.h"

namespace kov::controls {

// ---- TreeNode ----

bool TreeNode::selected() const { return model_.selected_ == this; }

// A root's siblings are the model's roots, so callers work the same at every level; the reference
// is mutable so the model can reorder the list through it.
std::vector<TreeNode*>& TreeNode::siblings() const { return parent_ != nullptr ? parent_->children_ : model_.roots_; }

int TreeNode::indexInParent() const {
  const auto& list = siblings();
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TreeNode* TreeNode::previousSibling() const {
  const int i = indexInParent();
  return i > 0 ? siblings()[static_cast<std::size_t>(i - 1)] : nullptr;
}

TreeNode* TreeNode::nextSibling() const {
  const auto& list = siblings();
  const auto i = static_cast<std::size_t>(indexInParent());
  return i + 1 < list.size() ? list[i + 1] : nullptr;
}

bool TreeNode::isDescendantOf(const TreeNode& ancestor) const {
  for (const TreeNode* p = parent_; p != nullptr; p = p->parent_) {
    if (p == &ancestor) return true;
  }
  return false;
}

std::string TreeNode::fullPath() const {
  std::string path = text_;
  // Prepends each ancestor: for node "c" under "b" under root "a", with the default separator, the
  // result is a\b\c.
  for (const TreeNode* p = parent_; p != nullptr; p = p->parent_) path = p->text_ + model_.pathSeparator_ + path;
  return path;
}

bool TreeNode::setKey(std::string key) {
  if (key == key_) return true;
  // The key is refused before the index is touched, so a failure leaves both the node and byKey_
  // unchanged.
  if (!key.empty() && model_.byKey_.count(key) != 0) return false;
  // The old key leaves the index; an empty key is never indexed, so any number of nodes may have
  // one.
  if (!key_.empty()) model_.byKey_.erase(key_);
  key_ = std::move(key);
  if (!key_.empty()) model_.byKey_.emplace(key_, this);
  model_.nodeChanged(*this);
  return true;
}

void TreeNode::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  // Goes through nodeTextChanged so that a sorted parent can reposition the node before the change
  // is reported.
  model_.nodeTextChanged(*this);
}

void TreeNode::setImage(std::string image) {
  if (image == image_) return;
  image_ = std::move(image);
  model_.nodeChanged(*this);
}

void TreeNode::setSelectedImage(std::string image) {
  if (image == selectedImage_) return;
  selectedImage_ = std::move(image);
  model_.nodeChanged(*this);
}

void TreeNode::setExpandedImage(std::string image) {
  if (image == expandedImage_) return;
  expandedImage_ = std::move(image);
  model_.nodeChanged(*this);
}

void TreeNode::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  if (model_.treeObserver_ != nullptr) model_.treeObserver_->nodeExpandedChanged(*this);
}

void TreeNode::setSorted(bool sorted) {
  if (sorted == sorted_) return;
  sorted_ = sorted;
  // Turning sorting off keeps the present order; turning it on sorts once, and later adds and
  // renames then keep that order.
  if (!sorted_) return;
  TreeModel::sortNodes(children_);
  if (model_.treeObserver_ != nullptr) model_.treeObserver_->childrenReordered(this);
}

// ---- TreeModel ----

TreeModel::TreeModel(std::string name, int index) : Control(std::move(name), index) {}

TreeModel::~TreeModel() = default;

void TreeModel::setObserver(TreeObserver* observer) {
  treeObserver_ = observer;
  Control::setObserver(observer);
}

std::size_t TreeModel::sortedPosition(const std::vector<TreeNode*>& siblings, std::string_view text) {
  // upper_bound places the text after equal texts: among siblings "a", "B", "b", "c", the text "b"
  // gets position 3.
  auto it = std::upper_bound(siblings.begin(), siblings.end(), text, [](std::string_view t, const TreeNode* node) {
    return compareNoCase(t, node->text_) < 0;
  });
  return static_cast<std::size_t>(it - siblings.begin());
}

void TreeModel::sortNodes(std::vector<TreeNode*>& nodes) {
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const TreeNode* a, const TreeNode* b) { return compareNoCase(a->text_, b->text_) < 0; });
}

TreeNode* TreeModel::add(std::string_view relativeKey, TreeRelation relation, std::string key, std::string text,
                         std::string image, std::string selectedImage) {
  // Both checks run before anything is built, so a failing add changes nothing and uses no serial.
  if (!key.empty() && byKey_.count(key) != 0) return nullptr;
  TreeNode* relative = nullptr;
  if (!relativeKey.empty()) {
    relative = find(relativeKey);
    if (relative == nullptr) return nullptr;
  }

  // Parent and position the relation asks for.
  TreeNode* parent = nullptr;
  // With no relative the node is a root, placed last unless the relation is First; Child, Next and
  // Previous also mean last here.
  std::size_t position = roots_.size();
  if (relative == nullptr) {
    if (relation == TreeRelation::First) position = 0;
  } else if (relation == TreeRelation::Child) {
    parent = relative;
    position = relative->children_.size();
  } else {
    // Sibling relations use the relative's own list, at the relative's index for Previous and just
    // after it for Next.
    parent = relative->parent_;
    const auto& list = relative->siblings();
    const auto at = static_cast<std::size_t>(relative->indexInParent());
    switch (relation) {
      case TreeRelation::First: position = 0; break;
      case TreeRelation::Last: position = list.size(); break;
      case TreeRelation::Next: position = at + 1; break;
      case TreeRelation::Previous: position = at; break;
      case TreeRelation::Child: break;
    }
  }
  std::vector<TreeNode*>& list = parent != nullptr ? parent->children_ : roots_;
  // Under a sorted parent, the text's sorted place overrides the relation's position.
  if (siblingsSorted(parent)) position = sortedPosition(list, text);

  const std::uint64_t serial = nextSerial_++;
  auto owned = std::unique_ptr<TreeNode>(new TreeNode(*this, serial));
  TreeNode* node = owned.get();
  node->key_ = std::move(key);
  node->text_ = std::move(text);
  node->image_ = std::move(image);
  node->selectedImage_ = std::move(selectedImage);
  node->parent_ = parent;
  nodes_.emplace(serial, std::move(owned));
  if (!node->key_.empty()) byKey_.emplace(node->key_, node);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), node);
  if (treeObserver_ != nullptr) treeObserver_->nodeAdded(*node);
  return node;
}

bool TreeModel::remove(std::string_view key) {
  TreeNode* node = find(key);
  if (node == nullptr) return false;
  remove(*node);
  return true;
}

void TreeModel::remove(TreeNode& node) {
  auto inBranch = [&node](const TreeNode* n) { return n != nullptr && (n == &node || n->isDescendantOf(node)); };
  // Editing, drop highlight and selection are cleared first, so no model pointer is left pointing
  // into the freed branch and the observer hears those changes before the removal.
  if (inBranch(editing_)) cancelLabelEdit();
  if (inBranch(dropHighlight_)) setDropHighlight(nullptr);
  if (inBranch(selected_)) select(nullptr);
  if (treeObserver_ != nullptr) treeObserver_->nodeAboutToBeRemoved(node);
  detach(node);
  forget(node);
}

void TreeModel::detach(TreeNode& node) {
  auto& list = node.siblings();
  list.erase(std::find(list.begin(), list.end(), &node));
  node.parent_ = nullptr;
}

void TreeModel::forget(TreeNode& node) {
  // Children go first, recursively, then this node's key; erasing from nodes_ destroys the node,
  // so it must not be used afterwards.
  for (TreeNode* child : node.children_) forget(*child);
  if (!node.key_.empty()) byKey_.erase(node.key_);
  nodes_.erase(node.serial_);
}

void TreeModel::clear() {
  // The pointers are reset before nodes_ frees the nodes, and the observer gets a single treeReset
  // rather than an event per node.
  editing_ = nullptr;
  dropHighlight_ = nullptr;
  selected_ = nullptr;
  roots_.clear();
  byKey_.clear();
  nodes_.clear();
  if (treeObserver_ != nullptr) treeObserver_->treeReset();
}

TreeNode* TreeModel::find(std::string_view key) const {
  if (key.empty()) return nullptr;
  auto it = byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second;
}

std::vector<TreeNode*> TreeModel::nodes() const {
  std::vector<TreeNode*> result;
  result.reserve(nodes_.size());
  for (const auto& entry : nodes_) result.push_back(entry.second.get());
  return result;
}

void TreeModel::setSorted(bool sorted) {
  if (sorted == sorted_) return;
  sorted_ = sorted;
  if (!sorted_) return;
  sortNodes(roots_);
  if (treeObserver_ != nullptr) treeObserver_->childrenReordered(nullptr);
}

void TreeModel::select(TreeNode* node) {
  if (node == selected_) return;
  selected_ = node;
  if (treeObserver_ != nullptr) treeObserver_->selectionChanged(node);
}

void TreeModel::setDropHighlight(TreeNode* node) {
  if (node == dropHighlight_) return;
  dropHighlight_ = node;
  if (treeObserver_ != nullptr) treeObserver_->dropHighlightChanged(node);
}

void TreeModel::ensureVisible(TreeNode& node) {
  // Each ancestor is expanded through setExpanded, so each newly expanded one notifies the
  // observer; the node itself stays as it is.
  for (TreeNode* p = node.parent_; p != nullptr; p = p->parent_) p->setExpanded(true);
  if (treeObserver_ != nullptr) treeObserver_->ensureVisibleRequested(node);
}

bool TreeModel::startLabelEdit() {
  if (selected_ == nullptr) return false;
  bool cancel = false;
  if (onBeforeLabelEdit) onBeforeLabelEdit(cancel);
  // The handler may have changed the selection or the tree.
  if (cancel || selected_ == nullptr) return false;
  editing_ = selected_;
  if (treeObserver_ != nullptr) treeObserver_->labelEditStarted(*editing_);
  return true;
}

void TreeModel::cancelLabelEdit() {
  TreeNode* node = editing_;
  if (node == nullptr) return;
  editing_ = nullptr;
  if (treeObserver_ != nullptr) treeObserver_->labelEditEnded(*node);
}

bool TreeModel::userFinishLabelEdit(std::string newText) {
  TreeNode* node = editing_;
  if (node == nullptr) return false;
  // Cleared before the handler runs, so a nested userFinishLabelEdit or cancelLabelEdit call does
  // nothing.
  editing_ = nullptr;
  // The serial is kept so that, if the handler removed the node, nodes_ can show it is gone
  // without using the pointer.
  const std::uint64_t serial = node->serial_;
  bool cancel = false;
  if (onAfterLabelEdit) onAfterLabelEdit(*node, newText, cancel);
  // The handler may have removed the node (a refresh rebuilds the tree).
  const bool alive = nodes_.count(serial) != 0;
  if (alive && !cancel) node->setText(std::move(newText));
  if (alive && treeObserver_ != nullptr) treeObserver_->labelEditEnded(*node);
  return alive && !cancel;
}

void TreeModel::userClickNode(TreeNode& node) {
  select(&node);
  if (onNodeClick) onNodeClick(node);
}

void TreeModel::userExpand(TreeNode& node) {
  node.setExpanded(true);
  if (onExpand) onExpand(node);
}

void TreeModel::userCollapse(TreeNode& node) {
  node.setExpanded(false);
  // Collapsing a parent while its grandchild is selected moves the selection to the parent;
  // isDescendantOf excludes the node itself.
  if (selected_ != nullptr && selected_->isDescendantOf(node)) select(&node);
  if (onCollapse) onCollapse(node);
}

int TreeModel::userOLEDragOver(DragEvent& event) {
  if (onOLEDragOver) onOLEDragOver(event);
  // The form's handler may change effect in place; its final value is returned to the view.
  return event.effect;
}

int TreeModel::userOLEDragDrop(DragEvent& event) {
  if (onOLEDragDrop) onOLEDragDrop(event);
  return event.effect;
}

void TreeModel::userOLECompleteDrag(int effect) {
  if (onOLECompleteDrag) onOLECompleteDrag(effect);
}

void TreeModel::nodeTextChanged(TreeNode& node) {
  if (siblingsSorted(node.parent_)) {
    auto& list = node.siblings();
    const auto from = static_cast<std::size_t>(node.indexInParent());
    // The node is taken out before the search so it is not compared with itself: for sorted "a",
    // "m", "z", renaming "a" to "q" gives from 0, the list "m", "z" and to 1.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    const std::size_t to = sortedPosition(list, node.text_);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), &node);
    if (to != from && treeObserver_ != nullptr) treeObserver_->childrenReordered(node.parent_);
  }
  nodeChanged(node);
}

void TreeModel::nodeChanged(const TreeNode& node) const {
  if (treeObserver_ != nullptr) treeObserver_->nodeChanged(node);
}

}  // namespace kov::controls
