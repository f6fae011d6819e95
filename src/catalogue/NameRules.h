#pragma once
// Naming rule for library and object names, kind folder names, and the small
// text conversions of the listings (counts with their sign position, numbers
// typed by the user).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kov::catalogue {

// At most 63 characters, each (upper-cased) a letter A-Z, a digit, a blank
// or one of "_", "/", "-", "@", "%". An empty name is valid.
bool IsValidName(std::string_view name);

// A name IsValidName accepts, made from any text (names brought in from other
// tools): every character it refuses becomes "_" (a character of several UTF-8
// bytes one "_"), and the name is cut to 63 characters; an empty text gives "_".
std::string ValidNameFrom(std::string_view text);

// Hands out valid names that are unique without case: a name given before
// comes back with "-2", "-3", ... (its text cut to keep 63 characters).
class UniqueNames {
 public:
  std::string take(std::string_view text);
  bool taken(std::string_view name) const;

 private:
  std::unordered_set<std::string> taken_;  // upper-cased
};

// A library file name the user typed: a plain name of a file directly in the
// library folder (not ".", "..", nothing with "/" or a backslash, never absolute),
// without control characters, "|" (the field separator of node keys and
// clipboard texts) or blanks at either end, not empty.
bool IsValidLibraryFileName(std::string_view name);

// The text in lower case is "parts", "packages", "symbols", "padstacks" or "elements".
bool IsKindFolderName(std::string_view text);

// A count as the status texts show it: a blank (the sign position) and the
// digits for a non-negative number, "-" and the digits otherwise.
std::string formatCount(int64_t count);

// The leading decimal number of a text typed by the user (blanks skipped,
// optional sign, digits, optional "." and digits); 0 when there is none.
double leadingNumber(std::string_view text);

// ASCII letters upper-cased; other bytes stay.
std::string upperAscii(std::string_view text);

}  // namespace kov::catalogue
