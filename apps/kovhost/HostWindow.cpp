/*
 * Builds the host's interactive main window over a Host: a button loads the explorer, a line sends
 * commands to it, and closing the window ends the application. The window holds the Host by
 * reference, so the Host must outlive it.
 */
#include "HostWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Host.h"

namespace kovhost {

// log_ and command_ start without a parent; adding them to the layout on central makes central
// their owner.
HostWindow::HostWindow(Host& host) : host_(host), log_(new QPlainTextEdit), command_(new QLineEdit) {
  setWindowTitle(QStringLiteral("Tavro2K"));
  setWindowIcon(QIcon(QStringLiteral(":/kovhost/kovhost.png")));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* row = new QHBoxLayout;
  auto* open = new QPushButton(QStringLiteral("&Library Explorer"), central);
  row->addWidget(open);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addWidget(new QLabel(QStringLiteral("Events received:"), central));
  log_->setReadOnly(true);
  layout->addWidget(log_, 1);
  layout->addWidget(new QLabel(QStringLiteral("Command for the explorer (e.g. KOVEXPLR,RF):"), central));
  layout->addWidget(command_);
  setCentralWidget(central);
  resize(360, 480);

  // Each press loads in mode 0; Host::load prints "Load true" or "Load false" and then delivers
  // the waiting broadcasts.
  connect(open, &QPushButton::clicked, this, [this] { host_.load(0); });
  connect(command_, &QLineEdit::returnPressed, this, [this] {
    // A blank or all-space line is cleared but sends nothing.
    const std::string command = command_->text().trimmed().toStdString();
    command_->clear();
    if (!command.empty()) host_.send(command);
  });
}

void HostWindow::appendLog(const QString& line) { log_->appendPlainText(line); }

void HostWindow::closeEvent(QCloseEvent* event) {
  // The suite ends: the explorer is told to exit, then the host quits.
  event->accept();
  // The exit command goes only to a loaded explorer that has not already shut down; the quit
  // follows either way.
  if (!host_.shutdownReceived() && host_.explorerLoaded()) host_.send("KOVEXPLR,EX");
  QApplication::quit();
}

}  // namespace kovhost
