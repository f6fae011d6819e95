/*
 * Gives the scripted desktop its behaviour. Each call is first recorded, then answered from the
 * front of its queue, or with a fixed default when the queue is empty. showModal runs the next
 * queued action against the shown form, and the two static helpers build such actions.
 */
#include "testsupport/ScriptedDesktop.h"

#include <algorithm>

#include "controls/Button.h"
#include "controls/TextNoCase.h"

namespace kov::test {

ScriptedDesktop::ModalAction ScriptedDesktop::clickButton(const std::string& name, int index) {
  // The name is captured by value, so the action can run after the caller's string is gone.
  return [name, index](controls::Form& form) {
    // If no control has this name and index, or the control is not a Button, the action does
    // nothing.
    auto* button = dynamic_cast<controls::Button*>(form.control(name, index));
    if (button != nullptr) button->userClick();
  };
}

ScriptedDesktop::ModalAction ScriptedDesktop::closeForm() {
  return [](controls::Form& form) { form.userRequestClose(); };
}

int ScriptedDesktop::logCount(const std::string& entry) const {
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

int ScriptedDesktop::messageBox(const std::string& prompt, int32_t flags, const std::string& title) {
  messageBoxes.push_back({prompt, flags, title});
  log.push_back("message " + prompt);
  // A queued answer takes precedence over the flags.
  if (!messageBoxAnswers.empty()) {
    const int answer = messageBoxAnswers.front();
    messageBoxAnswers.pop_front();
    return answer;
  }
  // OK, Cancel, Abort, Cancel, No, Cancel: what closing the box gives.
  switch (flags & 0xF) {
    case 0: return 1;
    case 2: return 3;
    case 4: return 7;
    default: return 2;
  }
}

bool ScriptedDesktop::question(const std::string& text, const std::string& title) {
  questions.push_back({text, title});
  if (questionAnswers.empty()) return false;
  const bool answer = questionAnswers.front();
  questionAnswers.pop_front();
  return answer;
}

void ScriptedDesktop::showModal(controls::Form& form) {
  modalForms.push_back(form.name());
  log.push_back("modal " + form.name());
  // The form is recorded and logged even with no queued action; it then returns without pressing
  // anything.
  if (modalActions.empty()) return;
  // The action is taken off the queue before it runs, so a modal form it opens receives the next
  // queued action.
  ModalAction action = std::move(modalActions.front());
  modalActions.pop_front();
  action(form);
}

std::string ScriptedDesktop::browseForFolder(const std::string& prompt) {
  folderPrompts.push_back(prompt);
  // An empty string stands for a cancelled browse.
  if (folderAnswers.empty()) return std::string();
  std::string answer = folderAnswers.front();
  folderAnswers.pop_front();
  return answer;
}

void ScriptedDesktop::setScreenPointer(controls::MousePointer pointer) {
  // The pointer is kept for screenPointer and logged as its numeric value.
  pointer_ = pointer;
  pointerChanges.push_back(pointer);
  log.push_back("pointer " + std::to_string(static_cast<int>(pointer)));
}

void ScriptedDesktop::processEvents() {
  ++processEventsCalls;
  if (onProcessEvents) onProcessEvents();
}

bool ScriptedDesktop::fontInstalled(const std::string& face) const {
  // Matching ignores case, so "arial" finds the default "Arial".
  return std::any_of(installedFonts.begin(), installedFonts.end(),
                     [&](const std::string& installed) { return controls::equalsNoCase(installed, face); });
}

}  // namespace kov::test
