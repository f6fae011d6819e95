// kovlib: command-line tool over the library kernel.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>

#include "KovlibCli.h"

namespace {

// Object names, keys and paths come from library files: on a terminal their
// control characters (C0, DEL and the C1 controls in UTF-8, among them ESC and
// CSI) are shown as escapes instead of driving the terminal. Line breaks and
// tabs that kovlib writes itself pass; a backslash is doubled so that an escape
// cannot be faked. Output to a pipe or file does not go through here.
class TerminalEscapes : public std::streambuf {
 public:
  explicit TerminalEscapes(std::ostream& stream) : stream_(stream), out_(stream.rdbuf(this)) {}
  ~TerminalEscapes() override {
    for (unsigned char b : pending_) escapeByte(b);  // a sequence cut short stays unreadable
    out_->pubsync();
    stream_.rdbuf(out_);
  }
  TerminalEscapes(const TerminalEscapes&) = delete;
  TerminalEscapes& operator=(const TerminalEscapes&) = delete;

 protected:
  int overflow(int c) override {
    if (c != traits_type::eof()) put(static_cast<unsigned char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) put(static_cast<unsigned char>(s[i]));
    return n;
  }
  // The start of a UTF-8 sequence stays pending: std::cerr flushes after every insertion.
  int sync() override { return out_->pubsync(); }

 private:
  static size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
  }

  void put(unsigned char c) {
    if (!pending_.empty()) {
      if ((c & 0xC0) == 0x80) {
        pending_.push_back(static_cast<char>(c));
        if (pending_.size() == need_) {
          emit(pending_);
          pending_.clear();
        }
        return;
      }
      for (unsigned char b : pending_) escapeByte(b);
      pending_.clear();
    }
    if (c == '\n' || c == '\t') {
      out_->sputc(static_cast<char>(c));
    } else if (c == '\\') {
      out_->sputn("\\\\", 2);
    } else if (c < 0x20 || c == 0x7F) {
      escapeByte(c);
    } else if (c < 0x80) {
      out_->sputc(static_cast<char>(c));
    } else if ((need_ = sequenceLength(c)) != 0) {
      pending_.push_back(static_cast<char>(c));
    } else {
      escapeByte(c);
    }
  }

  // A complete UTF-8 sequence: shown unless it is a C1 control, overlong, a
  // surrogate or past U+10FFFF.
  void emit(const std::string& seq) {
    const auto* b = reinterpret_cast<const unsigned char*>(seq.data());
    uint32_t cp = b[0] & (0x7F >> seq.size());
    for (size_t i = 1; i < seq.size(); ++i) cp = (cp << 6) | (b[i] & 0x3F);
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = cp >= kMin[seq.size()] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (valid && cp >= 0xA0) {
      out_->sputn(seq.data(), static_cast<std::streamsize>(seq.size()));
    } else if (valid) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
      out_->sputn(buf, 6);
    } else {
      for (unsigned char c : seq) escapeByte(c);
    }
  }

  void escapeByte(unsigned char c) {
    char buf[5];
    std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
    out_->sputn(buf, 4);
  }

  std::ostream& stream_;
  std::streambuf* out_;
  std::string pending_;  // the start of a UTF-8 sequence
  size_t need_ = 0;      // its length
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<TerminalEscapes> out, err;
  if (isatty(STDOUT_FILENO)) out.emplace(std::cout);
  if (isatty(STDERR_FILENO)) err.emplace(std::cerr);
  return kovlib::runKovlib(argc, argv, std::cout, std::cerr);
}
