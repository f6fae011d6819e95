#pragma once
// The symbol viewer's stand-in on the Qt desktop: a small window with the
// symbol's name, the library it came from ("KOVSMBVIEWER,LIB,<path>"), its
// pins, the number of its drawing items and the symbol drawn as the preview
// draws it. It keeps what it received as the recording viewer does, so that a
// script run can report it.
#include <QString>
#include <memory>

#include "host/SymbolViewer.h"

class QLabel;
class QTreeWidget;
class QWidget;

namespace kov::ui {

class SymbolDrawing;

class SymbolViewerWindow : public host::RecordingSymbolViewer {
 public:
  SymbolViewerWindow();
  ~SymbolViewerWindow() override;
  SymbolViewerWindow(const SymbolViewerWindow&) = delete;
  SymbolViewerWindow& operator=(const SymbolViewerWindow&) = delete;

  // Shows the window with the symbol.
  void setSymbol(const kernel::Symbol& symbol) override;
  void command(const std::string& command) override;
  void refresh() override;

  QWidget& window() const { return *window_; }
  // The library path of the last "LIB" command ("" before one).
  const QString& libraryPath() const { return libraryPath_; }
  QLabel& nameLabel() const { return *name_; }
  QLabel& libraryLabel() const { return *library_; }
  QLabel& itemsLabel() const { return *items_; }
  // One row per pin: number, name, electrical type.
  QTreeWidget& pinList() const { return *pins_; }
  // The symbol's drawing, fitted to its area.
  QWidget& drawing() const;

 private:
  void showSymbol();

  std::unique_ptr<QWidget> window_;
  QLabel* name_ = nullptr;
  QLabel* library_ = nullptr;
  QLabel* items_ = nullptr;
  QTreeWidget* pins_ = nullptr;
  SymbolDrawing* drawing_ = nullptr;
  QString libraryPath_;
};

}  // namespace kov::ui
