#include "support/SExpression.h"

#include <cctype>
#include <charconv>

namespace kov::support {

std::string_view SNode::head() const {
  if (!isList() || items.empty() || items.front().type != Type::Atom) return {};
  return items.front().text;
}

const SNode* SNode::find(std::string_view name) const {
  if (!isList()) return nullptr;
  for (const SNode& item : items)
    if (item.head() == name) return &item;
  return nullptr;
}

std::vector<const SNode*> SNode::findAll(std::string_view name) const {
  std::vector<const SNode*> found;
  if (!isList()) return found;
  for (const SNode& item : items)
    if (item.head() == name) found.push_back(&item);
  return found;
}

std::optional<double> SNode::number() const {
  if (type != Type::Atom || text.empty()) return std::nullopt;
  // Plain decimals only: no exponent, no "inf" or "nan", no hex.
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  double value = 0;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool endsAtom(char c) { return isSpace(c) || c == '(' || c == ')' || c == '"'; }

}  // namespace

// Characters from a text or from a file read in blocks, with the line count.
struct SItemReader::Source {
  std::FILE* file = nullptr;
  std::string_view text;
  std::string block;
  std::size_t pos = 0;
  std::size_t consumed = 0;  // bytes of earlier blocks
  int line = 1;

  bool more() {
    if (pos < text.size()) return true;
    if (file == nullptr) return false;
    consumed += text.size();
    block.resize(1 << 16);
    const std::size_t n = std::fread(block.data(), 1, block.size(), file);
    block.resize(n);
    text = block;
    pos = 0;
    return n > 0;
  }
  char peek() const { return text[pos]; }
  // Skips white space; false at the end of the input.
  bool skipSpace() {
    while (more()) {
      const char c = text[pos];
      if (!isSpace(c)) return true;
      if (c == '\n') ++line;
      ++pos;
    }
    return false;
  }

  bool fail(SParseError& error, int at, std::string reason) {
    error = SParseError{at, std::move(reason)};
    return false;
  }

  // Reads one atom, string or list (the input stands at its first character,
  // not white space, not ')'); lists nest at most `depth` deep.
  bool readItem(SNode& out, int depth, SParseError& error) {
    // The lists being read, innermost last (no recursion: the depth is bounded
    // anyway, and a refused file must not cost the stack).
    std::vector<SNode> open;
    for (;;) {
      if (!skipSpace()) return fail(error, open.empty() ? line : open.back().line, "list not closed");
      const char c = text[pos];
      if (c == '(') {
        if (static_cast<int>(open.size()) >= depth) return fail(error, line, "lists nested too deep");
        SNode list;
        list.line = line;
        open.push_back(std::move(list));
        ++pos;
        continue;
      }
      if (c == ')') {
        ++pos;
        SNode closed = std::move(open.back());
        open.pop_back();
        if (open.empty()) {
          out = std::move(closed);
          return true;
        }
        open.back().items.push_back(std::move(closed));
        continue;
      }
      SNode node;
      node.line = line;
      if (c == '"') {
        node.type = SNode::Type::String;
        ++pos;
        bool closed = false;
        while (more()) {
          const char s = text[pos++];
          if (s == '"') {
            closed = true;
            break;
          }
          if (s == '\\') {
            if (!more()) break;
            const char e = text[pos++];
            if (e == '"' || e == '\\') {
              node.text += e;
            } else if (e == 'n') {
              node.text += '\n';
            } else {
              return fail(error, line, std::string("unknown escape \\") + e + " in a string");
            }
            continue;
          }
          if (s == '\n') ++line;
          node.text += s;
        }
        if (!closed) return fail(error, node.line, "string not closed");
      } else {
        node.type = SNode::Type::Atom;
        while (more()) {
          const std::size_t start = pos;
          while (pos < text.size() && !endsAtom(text[pos])) ++pos;
          node.text.append(text.substr(start, pos - start));
          if (pos < text.size()) break;
        }
      }
      if (open.empty()) {
        out = std::move(node);
        return true;
      }
      open.back().items.push_back(std::move(node));
    }
  }
};

std::optional<SNode> parseSExpression(std::string_view text, SParseError* error) {
  SItemReader::Source source;
  source.text = text;
  SParseError failure;
  auto fail = [&](int at, std::string reason) -> std::optional<SNode> {
    if (error != nullptr) *error = SParseError{at, std::move(reason)};
    return std::nullopt;
  };
  if (!source.skipSpace()) return fail(source.line, "no expression");
  if (source.peek() == ')') return fail(source.line, "')' without a list to close");
  if (source.peek() != '(') return fail(source.line, "text outside a list");
  SNode root;
  if (!source.readItem(root, kMaxSDepth, failure)) return fail(failure.line, failure.reason);
  if (source.skipSpace())
    return source.peek() == ')' ? fail(source.line, "')' without a list to close")
                                : fail(source.line, "text after the end of the expression");
  return root;
}

SItemReader::SItemReader(std::FILE* file) : source_(std::make_unique<Source>()) { source_->file = file; }
SItemReader::SItemReader(std::string_view text) : source_(std::make_unique<Source>()) { source_->text = text; }
SItemReader::~SItemReader() = default;

std::size_t SItemReader::offset() const { return source_->consumed + source_->pos; }

bool SItemReader::open() {
  Source& s = *source_;
  auto fail = [&](std::string reason) {
    failed_ = true;
    error_ = SParseError{s.line, std::move(reason)};
    return false;
  };
  if (!s.skipSpace()) return fail("no expression");
  if (s.peek() != '(') return fail(s.peek() == ')' ? "')' without a list to close" : "text outside a list");
  ++s.pos;
  const int line = s.line;
  if (!s.skipSpace()) return failed_ = true, error_ = SParseError{line, "list not closed"}, false;
  if (s.peek() == '(' || s.peek() == ')' || s.peek() == '"') return fail("the list has no head word");
  SNode head;
  if (!s.readItem(head, 0, error_)) return failed_ = true, false;
  head_ = std::move(head.text);
  openLine_ = line;
  opened_ = true;
  return true;
}

std::optional<SNode> SItemReader::next() {
  if (!opened_ || done_ || failed_) return std::nullopt;
  Source& s = *source_;
  if (!s.skipSpace()) {
    failed_ = true;
    error_ = SParseError{openLine_, "list not closed"};
    return std::nullopt;
  }
  if (s.peek() == ')') {
    ++s.pos;
    if (s.skipSpace()) {
      failed_ = true;
      error_ = SParseError{s.line, s.peek() == ')' ? "')' without a list to close" : "text after the end of the expression"};
      return std::nullopt;
    }
    done_ = true;
    return std::nullopt;
  }
  SNode item;
  if (!s.readItem(item, kMaxSDepth - 1, error_)) {
    failed_ = true;
    return std::nullopt;
  }
  return item;
}

}  // namespace kov::support
