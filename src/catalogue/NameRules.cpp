/*
 * Checks and builds names under one rule (at most 63 characters, each a letter, digit, blank or
 * one of kNameMarks, compared without case), checks library file names and kind folder names, and
 * converts counts and typed numbers to and from text. ValidNameFrom turns any text into a name
 * under the rule, and UniqueNames::take builds on it. It keeps the upper-cased names it has handed
 * out, so a later text that yields the same name gets a numeric suffix.
 */
#include "catalogue/NameRules.h"

#include <array>
#include <cctype>
#include <cstdlib>

#include "host/LibraryPaths.h"

namespace kov::catalogue {

namespace {

constexpr std::size_t kMaxNameCharacters = 63;
constexpr std::string_view kNameMarks = " _/-@%";

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), e.g. the two bytes of "é"
// count as one, so the 63 limit applies to characters, not bytes.
std::size_t characterCount(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

bool IsValidName(std::string_view name) {
  if (characterCount(name) > kMaxNameCharacters) return false;
  // Only ASCII letters are upper-cased, so a lowercase letter passes as its capital, while any
  // byte of a non-ASCII character fails the test below.
  for (const char c : upperAscii(name)) {
    const bool letter = c >= 'A' && c <= 'Z';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && kNameMarks.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::string ValidNameFrom(std::string_view text) {
  std::string name;
  std::size_t characters = 0;
  // The loop stops once 63 characters are written, so a longer text is cut and its remaining bytes
  // are never looked at.
  for (std::size_t i = 0; i < text.size() && characters < kMaxNameCharacters; ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u >= 0x80) {
      // One "_" for the whole character: its continuation bytes are skipped.
      if ((u & 0xC0) == 0x80) continue;
      name += '_';
    } else {
      const char c = text[i];
      // The upper-cased value only decides whether the byte is a letter; the name keeps the
      // original case.
      const char upper = static_cast<char>(std::toupper(u));
      const bool letter = upper >= 'A' && upper <= 'Z';
      const bool digit = c >= '0' && c <= '9';
      name += letter || digit || kNameMarks.find(c) != std::string_view::npos ? c : '_';
    }
    ++characters;
  }
  return name.empty() ? "_" : name;
}

std::string UniqueNames::take(std::string_view text) {
  const std::string base = ValidNameFrom(text);
  std::string name = base;
  // insert fails when the upper-cased name is already taken, so the loop tries base-2, base-3, and
  // so on; e.g. after take("R1"), take("r1") finds "R1" taken and returns "r1-2".
  for (int n = 2; !taken_.insert(upperAscii(name)).second; ++n) {
    const std::string suffix = "-" + std::to_string(n);
    // The base is cut so the name with its suffix stays within 63: a 63-character base with "-2"
    // keeps its first 61 characters.
    name = base.substr(0, kMaxNameCharacters - suffix.size()) + suffix;
  }
  return name;
}

bool UniqueNames::taken(std::string_view name) const { return taken_.count(upperAscii(name)) != 0; }

bool IsValidLibraryFileName(std::string_view name) {
  if (!host::isPlainFileName(name)) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  for (const char c : name) {
    // Bytes below 0x20 and 0x7F are ASCII control characters; bytes of 0x80 and above pass, so
    // UTF-8 file names are allowed.
    const auto u = static_cast<unsigned char>(c);
    // "|" separates the fields of node keys and clipboard texts.
    if (u < 0x20 || u == 0x7F || c == '|') return false;
  }
  return true;
}

bool IsKindFolderName(std::string_view text) {
  static constexpr std::array<std::string_view, 5> kNames = {"parts", "packages", "symbols", "padstacks", "elements"};
  std::string lower(text);
  // Compares a lower-cased copy, so "Symbols" and "SYMBOLS" both match.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string_view name : kNames) {
    if (lower == name) return true;
  }
  return false;
}

// e.g. 42 gives " 42" and -3 gives "-3".
std::string formatCount(int64_t count) { return count < 0 ? std::to_string(count) : " " + std::to_string(count); }

double leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  // digits records whether any digit was seen, so a bare "-", "." or "+." yields 0 and never
  // reaches strtod.
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    number += text[i++];
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      number += text[i++];
      digits = true;
    }
  }
  if (!digits) return 0;
  // Only the collected characters are converted, so trailing text is ignored; e.g. "  12.5 pages"
  // gives 12.5 and ".5" gives 0.5.
  return std::strtod(number.c_str(), nullptr);
}

std::string upperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace kov::catalogue
