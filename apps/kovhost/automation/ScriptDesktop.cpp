/*
 * Answers the explorer's dialogs from queues the script fills, so no call waits for a person. Each
 * message box, question, folder dialog, modal form and popup request prints one line, then takes
 * the front of the matching queue. Queued answer words or numbers become result numbers through
 * answerNumber; an empty queue falls back to closedResult or to an empty folder. Options and
 * search sequence scripts wait behind pending flags that showModal clears when the matching dialog
 * appears, so a caller can later tell whether the dialog was shown and how many commands failed.
 */
#include "ScriptDesktop.h"

#include <algorithm>
#include <cctype>

#include "ScriptText.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmSearchSeq.h"
#include "host/frmTVRMsgBox.h"

namespace kovhost {

// Carriage returns are dropped and each newline becomes the two characters backslash and n, so
// "a\r\nb" prints as a\nb on one output line.
std::string oneLine(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      result += "\\n";
    else if (c != '\r')
      result += c;
  }
  return result;
}

ScriptDesktop::ScriptDesktop(kov::ui::QtDesktop& qt, Printer print) : qt_(qt), print_(std::move(print)) {
  // The filter captures this, which is why the destructor clears it.
  qt_.popupFilter = [this](const kov::controls::Band& band) {
    print_("Popup " + band.name());
    lastPopup_ = band.name();
    return false;
  };
}

ScriptDesktop::~ScriptDesktop() { qt_.popupFilter = nullptr; }

int ScriptDesktop::answerNumber(const std::string& answer) {
  static const std::pair<const char*, int> kWords[] = {{"ok", 1},     {"cancel", 2}, {"abort", 3}, {"retry", 4},
                                                       {"ignore", 5}, {"yes", 6},    {"no", 7},    {"yestoall", 8}};
  const std::string word = lower(answer);
  for (const auto& [name, number] : kWords) {
    if (word == name) return number;
  }
  // Anything that is not a word from the table must be all digits.
  if (word.empty() || !std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return 0;
  // At most six digits reach stoi, so a long digit string cannot overflow it: "1234567" reads as
  // 123456, which is out of range and gives 0.
  const int number = std::stoi(word.substr(0, 6));
  return number >= 1 && number <= 8 ? number : 0;
}

int ScriptDesktop::closedResult(int32_t flags) {
  // Only the low three bits decide: flags 0x14 give 4 and so 7; 1, 3, 5, 6 and 7 all give 2.
  switch (flags & 0x7) {
    case 0: return 1;   // OK
    case 2: return 3;   // Abort
    case 4: return 7;   // No
    default: return 2;  // Cancel
  }
}

bool ScriptDesktop::queueAnswer(const std::string& answer) {
  // Only answers that map to a result number are queued, so takeAnswer never yields one that
  // answerNumber turns into 0.
  if (answerNumber(answer) == 0) return false;
  answers_.push_back(answer);
  return true;
}

std::string ScriptDesktop::takeAnswer() {
  if (answers_.empty()) return {};
  std::string answer = answers_.front();
  answers_.pop_front();
  return answer;
}

int ScriptDesktop::messageBox(const std::string& prompt, int32_t flags, const std::string& title) {
  print_("MessageBox " + std::to_string(flags) + " " + oneLine(title) + " | " + oneLine(prompt));
  const std::string answer = takeAnswer();
  // A queued answer is taken as it stands, even if the box's buttons could not give that result.
  return answer.empty() ? closedResult(flags) : answerNumber(answer);
}

bool ScriptDesktop::question(const std::string& text, const std::string& title) {
  print_("Question " + oneLine(title) + " | " + oneLine(text));
  // An empty queue gives answerNumber("") == 0, so a question with no queued answer is answered
  // no; only "yes" or "6" gives true.
  return answerNumber(takeAnswer()) == 6;
}

void ScriptDesktop::queueOptions(OptionsScript script) {
  options_ = std::move(script);
  optionsPending_ = true;
  optionsFailures_ = 0;
}

void ScriptDesktop::queueSearchSeq(SearchSeqScript script) {
  searchSeq_ = std::move(script);
  searchSeqPending_ = true;
  searchSeqFailures_ = 0;
}

void ScriptDesktop::showModal(kov::controls::Form& form) {
  // An options or search sequence form whose script is not pending falls through to the last
  // branch and is only printed and closed.
  auto* options = dynamic_cast<kov::dialogs::frmOptions*>(&form);
  auto* searchSeq = dynamic_cast<kov::dialogs::frmSearchSeq*>(&form);
  if (options != nullptr && optionsPending_) {
    print_("Modal " + form.name() + " | " + oneLine(form.caption()));
    optionsPending_ = false;
    if (!form.visible()) form.setVisible(true);
    optionsFailures_ = options_.run(*options, print_);
  } else if (searchSeq != nullptr && searchSeqPending_) {
    print_("Modal " + form.name() + " | " + oneLine(form.caption()));
    searchSeqPending_ = false;
    if (!form.visible()) form.setVisible(true);
    searchSeqFailures_ = searchSeq_.run(*searchSeq, print_);
  } else if (auto* box = dynamic_cast<kov::host::frmTVRMsgBox*>(&form)) {
    print_("MessageBox " + std::to_string(box->flags) + " " + oneLine(box->caption()) + " | " +
           oneLine(box->lblPrompt.caption()));
    // With no answer queued, or no button whose result matches, no button is clicked and the close
    // steps below handle the form.
    const int wanted = answerNumber(takeAnswer());
    // Each button index is checked in turn, and the first whose result equals the queued number is
    // clicked as the user would click it.
    for (int i = 0; i < 4 && wanted != 0; ++i) {
      if (kov::host::frmTVRMsgBox::buttonResult(i) == wanted) {
        box->cmdBut[static_cast<std::size_t>(i)].userClick();
        break;
      }
    }
  } else {
    print_("Modal " + form.name() + " | " + oneLine(form.caption()));
  }
  // No answer for it: the window is closed without a choice.
  if (form.visible() && form.userRequestClose()) form.setVisible(false);
  // Whatever the close request answered, the form leaves this call hidden.
  if (form.visible()) form.setVisible(false);
}

std::string ScriptDesktop::browseForFolder(const std::string& prompt) {
  print_("BrowseForFolder " + oneLine(prompt));
  // An empty queue answers like a dialog closed without a choice.
  if (folders_.empty()) return {};
  std::string folder = folders_.front();
  folders_.pop_front();
  return folder;
}

}  // namespace kovhost
