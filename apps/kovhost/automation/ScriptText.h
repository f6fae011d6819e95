#pragma once
// Text helpers of the script mode's parsers, and the command lists of the
// dialog scripts ("cmd arg...; cmd arg...").
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace kovhost {

// ASCII lower case: script words and answers are compared without case.
inline std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The words of a text, split at white space.
inline std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

// The words from `from` on, joined by one blank.
inline std::string joined(const std::vector<std::string>& parts, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < parts.size(); ++i) text += (i > from ? " " : "") + parts[i];
  return text;
}

// A small decimal number (a position or an index).
inline bool allDigits(const std::string& text) {
  return !text.empty() && text.size() < 6 &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A dialog script's command: its name and how many words it takes after it,
// at least `least` and at most `most` (-1: any number).
struct CommandShape {
  const char* name;
  std::size_t least;
  int most;
};

// Splits "cmd arg...; cmd arg..." into commands (names lower-cased), each of
// one of the shapes. False with the bad command (or "no command") in *error.
inline bool parseCommands(const std::string& text, std::span<const CommandShape> shapes,
                          std::vector<std::vector<std::string>>& commands, std::string* error) {
  commands.clear();
  std::istringstream in(text);
  for (std::string piece; std::getline(in, piece, ';');) {
    std::vector<std::string> command = words(piece);
    if (command.empty()) continue;
    command[0] = lower(command[0]);
    const CommandShape* shape = nullptr;
    for (const CommandShape& s : shapes) {
      if (command[0] == s.name) shape = &s;
    }
    const std::size_t args = command.size() - 1;
    if (shape == nullptr || args < shape->least || (shape->most >= 0 && args > static_cast<std::size_t>(shape->most))) {
      if (error != nullptr) *error = joined(command, 0);
      return false;
    }
    commands.push_back(std::move(command));
  }
  if (commands.empty() && error != nullptr) *error = "no command";
  return !commands.empty();
}

}  // namespace kovhost
