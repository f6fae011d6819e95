#pragma once
// The help window: the shipped HTML help file in a text browser, scrolled to
// the anchor of a topic ("topic-N"); a topic the file does not hold shows the
// contents. Help files named ".HLP" are read from the ".html" file of the same
// name beside them.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

class QTextBrowser;

namespace kov::ui {

// The HTML file that serves a help file path: the path itself when it is an
// existing HTML file, else the ".html" (or ".htm") file of the same base name
// in the same folder (backslashes read as folder separators). "" when none.
QString helpHtmlFile(const std::string& helpFile);
// The anchor that shows a topic: "topic-N", or "contents" when the HTML has no
// such anchor (or for topic 0).
QString helpAnchor(const QString& html, int32_t topic);

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows the topic of the help file; false when no HTML file serves it.
  bool showTopic(const std::string& helpFile, int32_t topic);
  // The help file shown ("" when none).
  const std::string& helpFile() const { return helpFile_; }
  QString currentAnchor() const { return anchor_; }
  QTextBrowser& browser() const { return *browser_; }

  // Help-engine commands: "PositionWindow(x, y, w, h, state, "name")" with
  // x, y, w and h in 1/1024 of the screen. False for a command it does not know.
  bool runCommand(const std::string& command);

 private:
  QTextBrowser* browser_;
  std::string helpFile_;
  QString anchor_;
};

}  // namespace kov::ui
