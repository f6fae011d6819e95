/*
 * Creates the explorer over whatever the virtual desktop() returns: QtFrontend uses its own Qt
 * desktop, and ScriptFrontend a script desktop wrapping that same Qt desktop. Both send help
 * topics to the Qt desktop's help window.
 */
#include "Frontends.h"

#include "ScriptDesktop.h"
#include "ui/QtDesktop.h"

namespace kovhost {

QtFrontend::QtFrontend() : qt_(std::make_unique<kov::ui::QtDesktop>()) {}

QtFrontend::~QtFrontend() = default;

std::unique_ptr<clsKOVexplr> QtFrontend::createExplorer(kov::kernel::Kernel& kernel) {
  return std::make_unique<clsKOVexplr>(kernel, desktop());
}

void QtFrontend::showHelpTopic(const std::string& helpFile, int32_t topic) { qt_->showHelpTopic(helpFile, topic); }

kov::host::Desktop& QtFrontend::desktop() { return *qt_; }

// The base constructs the Qt desktop first, and print_ is declared before script_, so both exist
// when the script desktop is made.
ScriptFrontend::ScriptFrontend(Printer print)
    : print_(std::move(print)), script_(std::make_unique<ScriptDesktop>(qtDesktop(), print_)) {}

// The script desktop goes before the Qt desktop it wraps.
ScriptFrontend::~ScriptFrontend() = default;

void ScriptFrontend::showHelpTopic(const std::string& helpFile, int32_t topic) {
  print_("HelpTopic " + std::to_string(topic));
  QtFrontend::showHelpTopic(helpFile, topic);
}

kov::host::Desktop& ScriptFrontend::desktop() { return *script_; }

}  // namespace kovhost
