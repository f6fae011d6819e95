#pragma once
// The message lookup of the suite's support library: every text the explorer
// shows is asked for by its identifier with the English default beside it.
// Translations come from optional per-language files; without one the English
// default is returned exactly.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kov::support {

class Messages {
 public:
  // The translation registered for id, else defaultText unchanged. Identifiers
  // are compared exactly: "3355 " and "3355" are different messages.
  std::string lookup(std::string_view defaultText, std::string_view id) const;

  // Adds the lines "id<TAB>text" of a UTF-8 file to the table (a later entry
  // for the same id replaces the earlier). The id is everything before the
  // first TAB; "\n" in the text is a line break and "\\" a backslash. Blank
  // lines and lines starting with "#" are ignored; a line without TAB, with an
  // empty id or text, or that is not valid UTF-8 is skipped. Returns false only
  // when the file cannot be read.
  bool load(const std::filesystem::path& file);

  // Replaces the table by <folder>/messages.<language>.txt. A language such as
  // "de_DE.UTF-8" is tried as "de_DE" and then as "de". Returns whether a file
  // was loaded; without one the table is left empty (English defaults).
  bool loadForLanguage(const std::filesystem::path& folder, std::string_view language);

  void add(std::string id, std::string text);
  void clear() { texts_.clear(); }
  std::size_t size() const { return texts_.size(); }

 private:
  std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace kov::support
