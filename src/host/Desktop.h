#pragma once
// What the explorer's forms need from the desktop. The Qt layer implements it;
// tests use a scripted desktop that records what was shown and answers from a queue.
#include <cstdint>
#include <memory>
#include <string>

#include "controls/Control.h"
#include "host/SymbolViewer.h"

namespace kov::controls {
class Form;
}

namespace kov::host {

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // The platform's standard message box. Flags: buttons in the low nibble (0 OK,
  // 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel),
  // icon 16 stop, 32 question, 48 exclamation, 64 information; default button
  // 0x100/0x200/0x300; 0x1000 system modal. Returns 1 OK, 2 Cancel, 3 Abort,
  // 4 Retry, 5 Ignore, 6 Yes, 7 No.
  virtual int messageBox(const std::string& prompt, int32_t flags, const std::string& title) = 0;
  // A Yes/No question; true for yes.
  virtual bool question(const std::string& text, const std::string& title) = 0;
  // Shows a form modally; returns when the form is hidden again.
  virtual void showModal(controls::Form& form) = 0;
  // The platform's folder dialog; "" when cancelled.
  virtual std::string browseForFolder(const std::string& prompt) = 0;

  virtual std::string clipboardText() = 0;
  virtual void setClipboardText(const std::string& text) = 0;
  virtual void clearClipboard() = 0;

  // The screen-wide mouse pointer (hourglass while busy).
  virtual controls::MousePointer screenPointer() const = 0;
  virtual void setScreenPointer(controls::MousePointer pointer) = 0;
  // Lets pending window events run.
  virtual void processEvents() = 0;

  // Desktop work area and screen size in pixels; twips per pixel (1440 / logical DPI).
  virtual PixelRect workArea() const = 0;
  virtual PixelRect screen() const = 0;
  virtual double twipsPerPixelX() const = 0;
  virtual double twipsPerPixelY() const = 0;
  // Pixels per millimetre of the screen's physical size (true-size drawing).
  virtual double pixelsPerMillimetre() const { return 96.0 / 25.4; }

  // The system default locale as a language identifier: primary language in the
  // low 10 bits, sublanguage above (1033 = English, United States).
  virtual uint32_t systemLocale() const = 0;
  // Character set of the user's default locale (0 when unknown).
  virtual int defaultCharset() const = 0;
  // True when a font created with that face reports the same face back.
  virtual bool fontInstalled(const std::string& face) const = 0;
  // Face of the system's icon-title font ("" when it cannot be read).
  virtual std::string iconTitleFontFace() const = 0;

  // Brings the top-level window with that caption to the foreground.
  virtual void activateWindow(const std::string& caption) = 0;

  // A form was loaded or unloaded: the Qt desktop creates or drops its window.
  virtual void formLoaded(controls::Form& form) = 0;
  virtual void formUnloaded(controls::Form& form) = 0;

  // The help engine (topics are shown through the kernel's H_DispTopic): send it
  // a command ("PositionWindow(...)"), tell it to quit for a file.
  virtual void helpCommand(const std::string& helpFile, const std::string& command) = 0;
  virtual void quitHelp(const std::string& helpFile) = 0;

  // A new symbol viewer ("view symbol"); without a window of its own unless
  // the desktop has one.
  virtual std::unique_ptr<SymbolViewer> createSymbolViewer() { return std::make_unique<RecordingSymbolViewer>(); }
};

}  // namespace kov::host
