#pragma once
// The tree control's model: keyed nodes with text, images and a text tag,
// children in order (sorted by text without case under a sorted parent), the
// selected node, the drop highlight, expansion and in-place label editing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "controls/Control.h"
#include "controls/DragData.h"

namespace kov::controls {

// Where a new node goes relative to an existing one.
enum class TreeRelation { First, Last, Next, Previous, Child };

class TreeModel;

class TreeNode {
 public:
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  const std::string& key() const { return key_; }
  const std::string& text() const { return text_; }
  const std::string& image() const { return image_; }
  const std::string& selectedImage() const { return selectedImage_; }
  const std::string& expandedImage() const { return expandedImage_; }
  const std::string& tag() const { return tag_; }
  bool expanded() const { return expanded_; }
  bool sorted() const { return sorted_; }
  bool selected() const;

  TreeNode* parent() const { return parent_; }
  const std::vector<TreeNode*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  TreeNode* firstChild() const { return children_.empty() ? nullptr : children_.front(); }
  TreeNode* previousSibling() const;
  TreeNode* nextSibling() const;
  // Position among its siblings (the roots for a root node).
  int indexInParent() const;
  bool isDescendantOf(const TreeNode& ancestor) const;
  // The texts from the root down to this node, joined by the path separator.
  std::string fullPath() const;

  // A key that another node holds is refused (false).
  bool setKey(std::string key);
  // Under a sorted parent the node moves to its place by the new text.
  void setText(std::string text);
  void setImage(std::string image);
  void setSelectedImage(std::string image);
  void setExpandedImage(std::string image);
  void setTag(std::string tag) { tag_ = std::move(tag); }
  // Expands or collapses without raising events.
  void setExpanded(bool expanded);
  // Switching sorting on sorts the children at once.
  void setSorted(bool sorted);

 private:
  friend class TreeModel;
  TreeNode(TreeModel& model, std::uint64_t serial) : model_(model), serial_(serial) {}
  std::vector<TreeNode*>& siblings() const;

  TreeModel& model_;
  std::uint64_t serial_;
  std::string key_;
  std::string text_;
  std::string image_;
  std::string selectedImage_;
  std::string expandedImage_;
  std::string tag_;
  bool expanded_ = false;
  bool sorted_ = false;
  TreeNode* parent_ = nullptr;
  std::vector<TreeNode*> children_;
};

// What a tree view mirrors. Every method has an empty default.
class TreeObserver : public ControlObserver {
 public:
  // Everything changed (after clear).
  virtual void treeReset() {}
  // Placed at node.indexInParent() under node.parent().
  virtual void nodeAdded(const TreeNode& /*node*/) {}
  // The node and all its descendants are about to go; they are still linked.
  virtual void nodeAboutToBeRemoved(const TreeNode& /*node*/) {}
  // Text, key or images changed.
  virtual void nodeChanged(const TreeNode& /*node*/) {}
  virtual void nodeExpandedChanged(const TreeNode& /*node*/) {}
  // The children of parent (the roots when nullptr) are in a new order.
  virtual void childrenReordered(const TreeNode* /*parent*/) {}
  virtual void selectionChanged(const TreeNode* /*selected*/) {}
  virtual void dropHighlightChanged(const TreeNode* /*node*/) {}
  virtual void ensureVisibleRequested(const TreeNode& /*node*/) {}
  virtual void labelEditStarted(const TreeNode& /*node*/) {}
  virtual void labelEditEnded(const TreeNode& /*node*/) {}
};

class TreeModel : public Control {
 public:
  explicit TreeModel(std::string name, int index = -1);
  ~TreeModel() override;

  void setObserver(TreeObserver* observer);

  // Adds a node next to the node keyed relativeKey, or at root level when
  // relativeKey is empty (first root for TreeRelation::First, else last).
  // Fails with nullptr when key is held by another node or the relative is
  // missing. An empty key is allowed and never found.
  TreeNode* add(std::string_view relativeKey, TreeRelation relation, std::string key, std::string text,
                std::string image = {}, std::string selectedImage = {});
  // Removes the node with all its descendants.
  bool remove(std::string_view key);
  void remove(TreeNode& node);
  void clear();

  TreeNode* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  int count() const { return static_cast<int>(nodes_.size()); }
  // The earliest added node still in the tree.
  TreeNode* firstNode() const { return nodes_.empty() ? nullptr : nodes_.begin()->second.get(); }
  // All nodes in the order they were added.
  std::vector<TreeNode*> nodes() const;
  const std::vector<TreeNode*>& roots() const { return roots_; }

  // Sorting of the root nodes.
  bool sorted() const { return sorted_; }
  void setSorted(bool sorted);

  const std::string& pathSeparator() const { return pathSeparator_; }
  void setPathSeparator(std::string separator) { pathSeparator_ = std::move(separator); }

  TreeNode* selectedNode() const { return selected_; }
  // Selects without raising events; nullptr clears the selection.
  void select(TreeNode* node);

  TreeNode* dropHighlight() const { return dropHighlight_; }
  void setDropHighlight(TreeNode* node);

  // Expands the node's ancestors and asks the view to scroll it into view.
  void ensureVisible(TreeNode& node);

  // In-place editing of the selected node's text. Raises onBeforeLabelEdit;
  // false when nothing is selected or the handler cancelled.
  bool startLabelEdit();
  TreeNode* editingNode() const { return editing_; }
  // Ends editing without a change and without events.
  void cancelLabelEdit();

  // The node at a point of the control, as the view's hit tester reports it.
  TreeNode* hitTest(double x, double y) const { return hitTester_ ? hitTester_(x, y) : nullptr; }
  void setHitTester(std::function<TreeNode*(double x, double y)> hitTester) { hitTester_ = std::move(hitTester); }
  const std::function<TreeNode*(double x, double y)>& hitTester() const { return hitTester_; }

  // Events the owning form sets.
  std::function<void(TreeNode&)> onNodeClick;
  std::function<void(TreeNode&)> onExpand;
  std::function<void(TreeNode&)> onCollapse;
  std::function<void(bool& cancel)> onBeforeLabelEdit;
  // The handler may change newText: the node takes it unless cancelled.
  std::function<void(TreeNode& node, std::string& newText, bool& cancel)> onAfterLabelEdit;
  std::function<void(DragEvent&)> onOLEDragOver;
  std::function<void(DragEvent&)> onOLEDragDrop;
  std::function<void(int effect)> onOLECompleteDrag;

  // What the view calls when the user acts.
  void userClickNode(TreeNode& node);
  void userExpand(TreeNode& node);
  // Collapsing a branch that holds the selected node selects the branch.
  void userCollapse(TreeNode& node);
  // Ends label editing with the user's text: raises onAfterLabelEdit and
  // takes the text unless cancelled. Returns whether the text was taken.
  bool userFinishLabelEdit(std::string newText);
  // The effect the form chose.
  int userOLEDragOver(DragEvent& event);
  int userOLEDragDrop(DragEvent& event);
  void userOLECompleteDrag(int effect);

 private:
  friend class TreeNode;
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };

  // Where a node with this text goes among sorted siblings (after equals).
  static std::size_t sortedPosition(const std::vector<TreeNode*>& siblings, std::string_view text);
  static void sortNodes(std::vector<TreeNode*>& nodes);
  bool siblingsSorted(const TreeNode* parent) const { return parent != nullptr ? parent->sorted_ : sorted_; }
  void nodeTextChanged(TreeNode& node);
  void detach(TreeNode& node);
  void forget(TreeNode& node);
  void nodeChanged(const TreeNode& node) const;

  TreeObserver* treeObserver_ = nullptr;
  std::map<std::uint64_t, std::unique_ptr<TreeNode>> nodes_;  // owner, in order of adding
  std::unordered_map<std::string, TreeNode*, KeyHash, std::equal_to<>> byKey_;
  std::vector<TreeNode*> roots_;
  std::uint64_t nextSerial_ = 1;
  bool sorted_ = false;
  std::string pathSeparator_ = "\\";
  TreeNode* selected_ = nullptr;
  TreeNode* dropHighlight_ = nullptr;
  TreeNode* editing_ = nullptr;
  std::function<TreeNode*(double, double)> hitTester_;
};

}  // namespace kov::controls
