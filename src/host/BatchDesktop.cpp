/*
 * Answers every dialog of an unattended run by writing one line to the error stream and returning
 * a fixed choice, counting each in answered_.
 */
#include "host/BatchDesktop.h"

#include <algorithm>
#include <ostream>

#include "controls/Form.h"

namespace kov::host {

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kAbort = 3;
constexpr int kNo = 7;

// Line breaks become spaces so each message stays on one output line.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

// Only the button nibble decides: flags 0x24 (Yes/No with the question icon) give 7, No; any
// nibble other than 0, 2 or 4 gives Cancel.
int BatchDesktop::batchAnswer(int32_t flags) {
  switch (flags & 0xF) {
    case 0: return kOk;
    case 2: return kAbort;
    case 4: return kNo;
    default: return kCancel;  // OK/Cancel, Yes/No/Cancel, Retry/Cancel
  }
}

// A title counts when it has an ASCII letter or digit or any byte of 0x80 and above; " -  ()"
// leaves only the program and a colon.
std::string BatchDesktop::lead(const std::string& title) const {
  // Titles made of names nobody set ("", " -  ()") say nothing.
  const bool words = std::any_of(title.begin(), title.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           static_cast<unsigned char>(c) >= 0x80;
  });
  return program_ + ": " + (words ? oneLine(title) + ": " : std::string());
}

// Only message boxes are kept in messages_; questions and answer() are counted but not stored.
int BatchDesktop::messageBox(const std::string& prompt, int32_t flags, const std::string& title) {
  ++answered_;
  messages_.push_back(prompt);
  err_ << lead(title) << oneLine(prompt) << "\n";
  return batchAnswer(flags);
}

bool BatchDesktop::answer(const std::string& text, const std::string& title, bool yes) {
  ++answered_;
  err_ << lead(title) << oneLine(text) << (yes ? " (answered Yes)\n" : " (answered No)\n");
  return yes;
}

bool BatchDesktop::question(const std::string& text, const std::string& title) { return answer(text, title, false); }

// The form is first asked to close as a user would; if it stays visible it is hidden anyway, so
// the call returns with the form hidden.
void BatchDesktop::showModal(controls::Form& form) {
  ++answered_;
  err_ << program_ << ": " << form.name() << " closed without a choice\n";
  if (form.visible() && form.userRequestClose()) form.setVisible(false);
  if (form.visible()) form.setVisible(false);
}

std::string BatchDesktop::browseForFolder(const std::string& prompt) {
  ++answered_;
  err_ << program_ << ": " << oneLine(prompt) << " (no folder chosen)\n";
  return {};
}

}  // namespace kov::host
