#include "Host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

namespace kovhost {

namespace {

// Clipboard format numbers the host registers for the four kinds.
constexpr const char* kFormatStrings[][2] = {{"OLEPARTLIBFORMAT", "49920"},
                                             {"OLESYMLIBFORMAT", "49921"},
                                             {"OLEPKGLIBFORMAT", "49922"},
                                             {"OLEPADLIBFORMAT", "49923"}};

std::string absoluteClean(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toStdString();
}

}  // namespace

Host::Host(HostOptions options, std::string programDir, bool scripted, std::unique_ptr<ExplorerFrontend> frontend,
           Printer print)
    : options_(std::move(options)),
      programDir_(std::move(programDir)),
      scripted_(scripted),
      print_(std::move(print)),
      frontend_(std::move(frontend)) {}

Host::~Host() {
  explorer_.reset();
  frontend_.reset();
  // Windows of unloaded forms wait for the event loop to go.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool Host::resolveWorkspace(std::string* error) {
  const QDir programDir(QString::fromStdString(programDir_));
  QString folder = QString::fromStdString(options_.workspace);
  if (folder.isEmpty()) {
    // The sample workspace beside the build: made by the kovlib next to us.
    folder = programDir.filePath(QStringLiteral("../sample"));
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("suite.ini")))) {
      const QString kovlib = programDir.filePath(QStringLiteral("kovlib"));
      QProcess make;
      make.start(kovlib, {QStringLiteral("sample"), folder});
      const bool done = make.waitForFinished(120000);
      // kovlib's report goes to stderr: stdout carries only the host's events.
      std::fputs(make.readAllStandardOutput().constData(), stderr);
      std::fputs(make.readAllStandardError().constData(), stderr);
      if (!done || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0) {
        if (error != nullptr) *error = "cannot make the sample workspace with " + kovlib.toStdString();
        return false;
      }
    }
  }
  const QDir dir(folder);
  if (!QFileInfo::exists(dir.filePath(QStringLiteral("suite.ini")))) {
    if (error != nullptr) *error = "no suite.ini in the workspace " + folder.toStdString();
    return false;
  }
  workspace_ = absoluteClean(folder);
  serverPath_ = absoluteClean(programDir.filePath(QStringLiteral("../share/kovexplr")));
  return true;
}

void Host::setKernelStrings() {
  kernel_->E_SetString("IniFile", workspace_ + "/suite.ini");
  kernel_->E_SetString("PRODUCT_NAME", "Tavro2K");
  kernel_->E_SetString("MAKER_NAME", "Kovra");
  for (const auto& entry : kFormatStrings) kernel_->E_SetString(entry[0], entry[1]);
  kernel_->E_SetString("MAINWIDTH", "0");
  kernel_->E_SetString("ChkPathExplr", "0");
  kernel_->E_SetString("SSQ", "0");
}

void Host::setMainWidth(int twips) { kernel_->E_SetString("MAINWIDTH", std::to_string(twips)); }

void Host::openDesign() {
  if (options_.noDesign) return;
  const std::string design = options_.design.empty() ? workspace_ + "/design.json" : options_.design;
  std::string why;
  if (kernel_->loadDesignFile(design, &why) <= 0) print_("Design not opened: " + why);
}

bool Host::start(std::string* error) {
  if (!resolveWorkspace(error)) return false;
  if (scripted_ && qEnvironmentVariableIsEmpty("KOV_USER_CONFIG_DIR")) {
    // A fresh per-user store, so that every run of a script starts alike.
    userConfig_ = std::make_unique<QTemporaryDir>();
    if (userConfig_->isValid()) qputenv("KOV_USER_CONFIG_DIR", userConfig_->path().toLocal8Bit());
  }
  setKernelStrings();
  openDesign();

  relay_ = std::make_unique<ModuleRelay>(*kernel_);
  relay_->setRunning("KOVWINXP", true);
  relay_->onShutdown = [this] {
    shutdown_ = true;
    loaded_ = false;
    if (onShutdown) onShutdown();
  };
  relay_->onDropRequest = [this] {
    if (explorer_) explorer_->SetDropData(dropRecords_);
  };

  kernel_->setHelpDisplay([this](int32_t, const std::string& helpFile, int32_t topic) {
    if (frontend_) frontend_->showHelpTopic(helpFile, topic);
  });
  explorer_ = frontend_->createExplorer(*kernel_);
  explorer_->NotifyServer = [this](std::string& module, std::string& command) {
    print_("NotifyServer " + module + " " + command);
    relay_->route(module, command);
  };
  explorer_->LoadDropData = [this](const std::vector<EXP_SEARCHRESULT>& results) {
    print_("LoadDropData " + std::to_string(results.size()));
    dropRecords_ = results;
  };
  explorer_->SeverPath(serverPath_);
  return true;
}

bool Host::load(int16_t mode) {
  const bool loaded = explorer_->Load(mode);
  // A failed start-up has sent "SHUTDOWN" by now.
  loaded_ = loaded && !shutdown_;
  print_(loaded ? "Load true" : "Load false");
  flush();
  return loaded;
}

void Host::send(const std::string& command) {
  explorer_->NotifyMe("KOVWINXP", command);
  flush();
}

void Host::flush() {
  // A broadcast goes back to the explorer once the call that sent it is over;
  // a bounded number of rounds keeps an echoing command from running forever.
  for (int round = 0; round < 100 && relay_->hasPending() && !shutdown_; ++round)
    explorer_->NotifyMe("KOVWINXP", relay_->takePending());
}

}  // namespace kovhost
