/*
 * Resolves a help file path to an HTML file, picks the anchor for a topic, and shows the page in a
 * text browser inside a top-level window. showTopic() reads the file first and changes the
 * window's state only when the file can be read. runCommand() places the window from a
 * PositionWindow command given in 1/1024 of the primary screen.
 */
#include "ui/HelpWindow.h"

#include "ui/ControlSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace kov::ui {

QString helpHtmlFile(const std::string& helpFile) {
  QString path = QString::fromStdString(helpFile).trimmed();
  if (path.isEmpty()) return {};
  QFileInfo info(path);
  // Backslashes are rewritten only when the path as given does not exist.
  if (!info.exists()) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    info = QFileInfo(path);
  }
  const QString suffix = info.suffix().toLower();
  if (info.isFile() && (suffix == QLatin1String("html") || suffix == QLatin1String("htm")))
    return info.absoluteFilePath();
  // completeBaseName() drops only the last suffix. For example, "a/HELP.HLP" becomes "a/HELP",
  // then "a/HELP.html" is tried before "a/HELP.htm".
  const QString base = info.dir().filePath(info.completeBaseName());
  for (const char* extension : {".html", ".htm"}) {
    const QFileInfo candidate(base + QLatin1String(extension));
    if (candidate.isFile()) return candidate.absoluteFilePath();
  }
  return {};
}

QString helpAnchor(const QString& html, int32_t topic) {
  // A topic of zero or less always gives the contents.
  if (topic > 0) {
    const QString anchor = QStringLiteral("topic-%1").arg(topic);
    // The closing quote in the pattern keeps topic 1 from matching an anchor "topic-12".
    const QRegularExpression pattern(QStringLiteral("\\b(id|name)\\s*=\\s*\"%1\"").arg(anchor));
    if (pattern.match(html).hasMatch()) return anchor;
  }
  return QStringLiteral("contents");
}

// Qt::Window makes this a separate top-level window even when a parent is given.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("HelpWindow"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  browser_->setOpenLinks(true);
  // Links are followed inside the browser only; links to other applications are not opened.
  browser_->setOpenExternalLinks(false);
  resize(480, 560);
}

bool HelpWindow::showTopic(const std::string& helpFile, int32_t topic) {
  const QString html = helpHtmlFile(helpFile);
  if (html.isEmpty()) return false;
  QFile file(html);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QString text = QString::fromUtf8(file.readAll());
  // helpFile_ and anchor_ change only after the file has been read.
  helpFile_ = helpFile;
  anchor_ = helpAnchor(text, topic);
  show();
  raiseWindow(*this);
  QUrl url = QUrl::fromLocalFile(html);
  url.setFragment(anchor_);
  browser_->setSource(url);
  browser_->scrollToAnchor(anchor_);
  // The page is laid out for the window's size only later: scroll again then.
  QTimer::singleShot(0, this, [this] { browser_->scrollToAnchor(anchor_); });
  setWindowTitle(browser_->documentTitle().isEmpty() ? QStringLiteral("Help") : browser_->documentTitle());
  return true;
}

bool HelpWindow::runCommand(const std::string& command) {
  // Only the first four numbers are read; further arguments are ignored. Width and height take no
  // sign.
  static const QRegularExpression position(
      QStringLiteral("^\\s*PositionWindow\\s*\\(\\s*(-?\\d+)\\s*,\\s*(-?\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = position.match(QString::fromStdString(command));
  if (!match.hasMatch()) return false;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
  // The help engine's coordinates divide the screen into 1024 units each way.
  auto scaled = [](int units, int pixels) { return static_cast<int>(static_cast<qint64>(units) * pixels / 1024); };
  const int x = area.left() + scaled(match.captured(1).toInt(), area.width());
  const int y = area.top() + scaled(match.captured(2).toInt(), area.height());
  // Width and height never fall below 120 pixels.
  const int w = std::max(120, scaled(match.captured(3).toInt(), area.width()));
  const int h = std::max(120, scaled(match.captured(4).toInt(), area.height()));
  setGeometry(x, y, w, h);
  return true;
}

}  // namespace kov::ui
