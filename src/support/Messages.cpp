/*
 * Holds message texts by identifier in a map ordered with a transparent comparator, so string_view
 * lookups need no copy. loadForLanguage empties the table, derives candidate file names from the
 * language and loads the first that exists. load reads it line by line, checks each line's UTF-8
 * and unescapes its text before add stores it. lookup falls back to the caller's default for any
 * id not stored.
 */
#include "support/Messages.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace kov::support {
namespace {

// The high bits of the lead byte give the number of continuation bytes (0 to 3), whose low six
// bits each are shifted into the code point; a stray continuation byte such as 0x80, or 0xF8 and
// above, fails at once.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t code = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      extra = 1;
      code = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      extra = 2;
      code = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      extra = 3;
      code = byte & 0x07;
    } else {
      return false;
    }
    // For "\xC3" as the last byte, i + 1 equals the size, so the sequence is rejected.
    if (i + extra >= text.size()) return false;  // sequence cut off
    for (std::size_t k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // kMinimum is indexed by the continuation count: "\xC0\x80" decodes to 0, below 0x80, and
    // fails.
    if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Any other backslash, including a lone final one, is copied as it stands: "a\tb" keeps its
// backslash.
std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      if (text[i + 1] == 'n') {
        out += '\n';
        ++i;
        continue;
      }
      if (text[i + 1] == '\\') {
        out += '\\';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Candidate language names, most specific first: "de_DE.UTF-8@euro" gives
// "de_DE" and "de".
std::vector<std::string> languageCandidates(std::string_view language) {
  std::vector<std::string> names;
  std::string_view base = language.substr(0, language.find_first_of(".@"));
  // A name holding a path separator gives no candidates, so the built file name stays inside
  // folder.
  if (base.empty() || base.find_first_of("/\\") != std::string_view::npos) return names;
  names.emplace_back(base);
  std::size_t separator = base.find_first_of("_-");
  if (separator != std::string_view::npos && separator > 0) names.emplace_back(base.substr(0, separator));
  return names;
}

}  // namespace

std::string Messages::lookup(std::string_view defaultText, std::string_view id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? std::string(defaultText) : it->second;
}

void Messages::add(std::string id, std::string text) { texts_[std::move(id)] = std::move(text); }

bool Messages::load(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    std::string_view text = line;
    // Only the first line may carry a byte order mark.
    if (first && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    first = false;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.empty() || text.front() == '#') continue;
    std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab + 1 == text.size()) continue;
    if (!isValidUtf8(text)) continue;
    add(std::string(text.substr(0, tab)), unescape(text.substr(tab + 1)));
  }
  // Reaching end of file sets failbit, not badbit, so a fully read file returns true.
  return !in.bad();
}

bool Messages::loadForLanguage(const std::filesystem::path& folder, std::string_view language) {
  clear();
  for (const std::string& name : languageCandidates(language)) {
    std::filesystem::path file = folder / ("messages." + name + ".txt");
    std::error_code ec;
    // The first existing candidate decides the result; a shorter name is not tried if its load
    // fails.
    if (std::filesystem::is_regular_file(file, ec)) return load(file);
  }
  return false;
}

}  // namespace kov::support
