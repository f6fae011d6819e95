#pragma once
// The host's own small main window in interactive runs: the log of the events
// the host receives, a command line whose commands go to the explorer, a
// button that opens the explorer again, and closing it ends the suite.
#include <QMainWindow>

class QLineEdit;
class QPlainTextEdit;

namespace kovhost {

class Host;

class HostWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit HostWindow(Host& host);
  void appendLog(const QString& line);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Host& host_;
  QPlainTextEdit* log_;
  QLineEdit* command_;
};

}  // namespace kovhost
