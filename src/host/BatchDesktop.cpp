#include "host/BatchDesktop.h"

#include <ostream>

#include "controls/Form.h"

namespace kov::host {

namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kAbort = 3;
constexpr int kNo = 7;

std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

int BatchDesktop::batchAnswer(int32_t flags) {
  switch (flags & 0xF) {
    case 0: return kOk;
    case 2: return kAbort;
    case 4: return kNo;
    default: return kCancel;  // OK/Cancel, Yes/No/Cancel, Retry/Cancel
  }
}

int BatchDesktop::messageBox(const std::string& prompt, int32_t flags, const std::string& title) {
  ++answered_;
  err_ << program_ << ": " << oneLine(title) << ": " << oneLine(prompt) << "\n";
  return batchAnswer(flags);
}

bool BatchDesktop::question(const std::string& text, const std::string& title) {
  ++answered_;
  err_ << program_ << ": " << oneLine(title) << ": " << oneLine(text) << " (answered No)\n";
  return false;
}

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
