#pragma once
// A small, strict reader of S-expressions as KiCad writes its libraries:
// lists in parentheses, bare atoms (words and numbers, kept as written) and
// quoted strings with the escapes \" \\ and \n. Anything else is refused with
// the line and the reason.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov::support {

struct SNode {
  enum class Type { List, Atom, String };
  Type type = Type::List;
  std::string text;          // an atom as written, a string's value with its escapes resolved
  std::vector<SNode> items;  // the elements of a list
  int line = 0;              // where the node starts (from 1)

  bool isList() const { return type == Type::List; }
  // An atom or a string: its text; for anything else "".
  std::string_view value() const { return isList() ? std::string_view() : std::string_view(text); }
  // The first element of a list when it is an atom (`(pad "1" smd ...)` -> "pad"); "" otherwise.
  std::string_view head() const;
  // Element i of a list, or nullptr.
  const SNode* at(std::size_t i) const { return isList() && i < items.size() ? &items[i] : nullptr; }
  // The first (all) element lists of this list with the given head.
  const SNode* find(std::string_view head) const;
  std::vector<const SNode*> findAll(std::string_view head) const;
  // An atom that is a whole decimal number (as KiCad writes them: "1.27",
  // "-0.5", "3"); nullopt for anything else.
  std::optional<double> number() const;
};

struct SParseError {
  int line = 0;
  std::string reason;
};

// Parses a text that holds exactly one list (and white space around it).
// Lists may nest at most kMaxSDepth deep.
inline constexpr int kMaxSDepth = 200;
std::optional<SNode> parseSExpression(std::string_view text, SParseError* error = nullptr);

}  // namespace kov::support
