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

std::optional<SNode> parseSExpression(std::string_view text, SParseError* error) {
  int line = 1;
  auto fail = [&](int at, std::string reason) -> std::optional<SNode> {
    if (error != nullptr) *error = SParseError{at, std::move(reason)};
    return std::nullopt;
  };
  // The lists being read, innermost last (no recursion: the depth is bounded
  // anyway, and a refused file must not cost the stack).
  std::vector<SNode> open;
  std::optional<SNode> done;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (isSpace(c)) {
      if (c == '\n') ++line;
      ++i;
      continue;
    }
    if (c == ')' && open.empty()) return fail(line, "')' without a list to close");
    if (done) return fail(line, "text after the end of the expression");
    if (c == '(') {
      if (static_cast<int>(open.size()) >= kMaxSDepth) return fail(line, "lists nested too deep");
      SNode list;
      list.line = line;
      open.push_back(std::move(list));
      ++i;
      continue;
    }
    if (c == ')') {
      SNode closed = std::move(open.back());
      open.pop_back();
      if (open.empty())
        done = std::move(closed);
      else
        open.back().items.push_back(std::move(closed));
      ++i;
      continue;
    }
    if (open.empty()) return fail(line, "text outside a list");
    SNode node;
    node.line = line;
    if (c == '"') {
      node.type = SNode::Type::String;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        const char s = text[i++];
        if (s == '"') {
          closed = true;
          break;
        }
        if (s == '\\') {
          if (i >= text.size()) break;
          const char e = text[i++];
          if (e == '"' || e == '\\') {
            node.text += e;
          } else if (e == 'n') {
            node.text += '\n';
          } else {
            return fail(line, std::string("unknown escape \\") + e + " in a string");
          }
          continue;
        }
        if (s == '\n') ++line;
        node.text += s;
      }
      if (!closed) return fail(node.line, "string not closed");
    } else {
      node.type = SNode::Type::Atom;
      const std::size_t start = i;
      while (i < text.size() && !endsAtom(text[i])) ++i;
      node.text.assign(text.substr(start, i - start));
    }
    open.back().items.push_back(std::move(node));
  }
  if (!open.empty()) return fail(open.back().line, "list not closed");
  if (!done) return fail(line, "no expression");
  return done;
}

}  // namespace kov::support
