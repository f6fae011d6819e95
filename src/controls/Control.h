#pragma once
// The base of every headless control model: the properties that every control
// of a form shares (name, index in its control array, tag, caption, font,
// enabled, visible, mouse pointer, placement in twips), the mouse, key and
// drag-drop events, and the observer through which a view learns what to
// redraw.
//
// Two kinds of entry points: setters change state and tell the observer but
// never raise events; the `user...` methods are what a view calls when the
// user acts, they change state as the real control would and raise the
// events that the owning form set.
#include <functional>
#include <string>
#include <utility>

namespace kov::controls {

// Shift state bits of key and mouse events.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// Mouse buttons.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

// Key codes the forms test.
inline constexpr int kKeyReturn = 13;
inline constexpr int kKeyEscape = 27;
inline constexpr int kKeyEnd = 35;
inline constexpr int kKeyHome = 36;
inline constexpr int kKeyDelete = 46;
inline constexpr int kKeyF1 = 112;

enum class MousePointer { Default = 0, Arrow = 1, Hourglass = 11 };

struct ControlFont {
  std::string name;
  double size = 8.0;
  int charset = 0;
  bool bold = false;
  bool operator==(const ControlFont&) const = default;
};

struct MouseEvent {
  int button = 0;
  int shift = 0;
  double x = 0;  // twips, relative to the control
  double y = 0;
};

// keyCode may be set to 0 by a handler to swallow the key.
struct KeyEvent {
  int keyCode = 0;
  int shift = 0;
};

// What changed, for views that redraw a control as a whole.
enum class ControlChange {
  Caption,
  Font,
  Enabled,
  Visible,
  Geometry,
  MousePointer,
  Content,    // the control's items, cells, panels or text
  Selection,  // current entry, selected tab, selected cell
  Focus,
  WindowState,
  Topmost,
};

class Control;

class ControlObserver {
 public:
  virtual ~ControlObserver() = default;
  virtual void controlChanged(const Control& /*control*/, ControlChange /*change*/) {}
};

class Control {
 public:
  // index is the position in a control array (cmdBrwse(4) has index 4), -1 for
  // a control that is not in an array.
  explicit Control(std::string name, int index = -1);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  int index() const { return index_; }

  // The tag of a control carries the message identifier of its caption.
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

  // Whether the control shows a caption that localisation may replace.
  virtual bool hasCaption() const { return false; }
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);

  const ControlFont& font() const { return font_; }
  void setFont(ControlFont font);

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool visible() const { return visible_; }
  void setVisible(bool visible);

  MousePointer mousePointer() const { return mousePointer_; }
  void setMousePointer(MousePointer pointer);

  // Placement in twips, in the coordinates of the form.
  double left() const { return left_; }
  double top() const { return top_; }
  double width() const { return width_; }
  double height() const { return height_; }
  void move(double left, double top, double width, double height);
  void setLeft(double left) { move(left, top_, width_, height_); }
  void setTop(double top) { move(left_, top, width_, height_); }
  void setWidth(double width) { move(left_, top_, width, height_); }
  void setHeight(double height) { move(left_, top_, width_, height); }

  void setObserver(ControlObserver* observer) { observer_ = observer; }

  // Events the owning form sets.
  std::function<void(const MouseEvent&)> onMouseDown;
  std::function<void(const MouseEvent&)> onMouseUp;
  std::function<void(const MouseEvent&)> onMouseMove;
  std::function<void(KeyEvent&)> onKeyDown;
  std::function<void(KeyEvent&)> onKeyUp;
  // A control (such as a splitter bar) dragged and dropped onto this one.
  std::function<void(Control& source, double x, double y)> onDragDrop;

  // Virtual: a control that follows gestures (a press starts a new one) sees them.
  virtual void userMouseDown(const MouseEvent& event);
  virtual void userMouseUp(const MouseEvent& event);
  void userMouseMove(const MouseEvent& event);
  // The key code after the handlers ran (0 when swallowed).
  virtual int userKeyDown(int keyCode, int shift);
  int userKeyUp(int keyCode, int shift);
  void userDragDrop(Control& source, double x, double y);

 protected:
  void notify(ControlChange change) const;

 private:
  std::string name_;
  int index_;
  std::string tag_;
  std::string caption_;
  ControlFont font_;
  bool enabled_ = true;
  bool visible_ = true;
  MousePointer mousePointer_ = MousePointer::Default;
  double left_ = 0;
  double top_ = 0;
  double width_ = 0;
  double height_ = 0;
  ControlObserver* observer_ = nullptr;
};

}  // namespace kov::controls
