// kovhost: the suite's main application stand-in that hosts the Library
// Explorer component, interactively or replaying a script. The host itself
// uses the component's public headers; the front ends and the script runner
// are its automation part, which drives the explorer's forms from inside.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Host.h"
#include "HostOptions.h"
#include "HostWindow.h"
#include "automation/Frontends.h"
#include "automation/ScriptRunner.h"

namespace {

void printLine(const std::string& line) {
  std::cout << line << '\n';
  std::cout.flush();
}

}  // namespace

int main(int argc, char** argv) {
  // The program name is left out; only the real arguments go to the option parser.
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = kovhost::parseHostOptions(args, &error);
  if (!options) {
    std::cerr << "kovhost: " << error << "\n" << kovhost::hostUsage();
    return 2;
  }
  if (options->help) {
    std::cout << kovhost::hostUsage();
    return 0;
  }
  const bool scripted = !options->script.empty();
  // A script runs without a display unless one is asked for.
  if (scripted && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  // Qt gets only the program name, so kovhost's own options never reach QApplication's parser.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("kovhost"));
  // Closing a window does not end the program; the interactive run ends through host.onShutdown.
  QApplication::setQuitOnLastWindowClosed(false);

  std::ifstream script;
  if (scripted) {
    script.open(options->script);
    // The script is opened before the host starts, so an unreadable path exits with 2 before any
    // library loads.
    if (!script) {
      std::cerr << "kovhost: cannot read the script " << options->script << "\n";
      return 2;
    }
  }

  std::unique_ptr<kovhost::HostWindow> window;
  // window is captured by reference and is null until the interactive window exists, so a scripted
  // run prints to stdout only.
  const kovhost::Host::Printer print = [&window](const std::string& line) {
    printLine(line);
    if (window) window->appendLog(QString::fromStdString(line));
  };
  std::unique_ptr<kovhost::ExplorerFrontend> frontend;
  kovhost::ScriptFrontend* scriptFrontend = nullptr;
  if (scripted) {
    // The runner needs the ScriptFrontend itself, so its pointer is kept before ownership moves to
    // the host.
    auto own = std::make_unique<kovhost::ScriptFrontend>(print);
    scriptFrontend = own.get();
    frontend = std::move(own);
  } else {
    frontend = std::make_unique<kovhost::QtFrontend>();
  }
  kovhost::Host host(*options, QCoreApplication::applicationDirPath().toStdString(), scripted, std::move(frontend),
                     print);
  if (!host.start(&error)) {
    std::cerr << "kovhost: " << error << "\n";
    return 1;
  }

  if (scripted) {
    // A scripted run never enters the event loop; its exit code is 1 when any script line failed.
    host.load(0);
    kovhost::ScriptRunner runner(host, *scriptFrontend);
    const int failures = runner.run(script);
    return failures == 0 ? 0 : 1;
  }

  window = std::make_unique<kovhost::HostWindow>(host);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    window->move(area.topLeft());
    // The width goes to the host in units of 1440 per inch: 960 pixels at 96 dpi gives 14400.
    host.setMainWidth(static_cast<int>(window->width() * 1440.0 / screen->logicalDotsPerInchX()));
  }
  window->show();
  // The zero delay defers the quit until the current event handler has returned.
  host.onShutdown = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
  host.load(0);
  const int status = QApplication::exec();
  // The window was declared before host and would otherwise be destroyed after it; resetting it
  // here removes it first.
  window.reset();
  return status;
}
