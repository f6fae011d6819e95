#pragma once
// A private-profile (INI) file of the suite: "[section]" lines and "key=value"
// lines, sections and keys matched without case. Other suite modules change
// the file, so every read checks it (one stat) and reads it again only when it
// changed; a section's keys are indexed at the first lookup in it, and lookups
// take constant time. Writes rewrite it atomically and keep every line they do
// not touch byte for byte.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov::support {

class PrivateProfile {
  struct Parsed;  // the file's text with its index
  class Cache;    // the parsed files of this process, by path

 public:
  // The file as parsed when taken, for callers that read many keys (library
  // lists, option tables). It does not see later changes of the file; taking
  // one of an unchanged file costs no parse.
  class Snapshot {
   public:
    Snapshot() = default;

    // False when the file was missing or could not be read.
    bool loaded() const { return parsed_ != nullptr; }
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    std::string read(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    bool hasSection(std::string_view section) const;
    // Section names in file order, each once, spelled as first found.
    std::vector<std::string> sections() const;
    // Key names of a section in file order, each once, spelled as first found.
    std::vector<std::string> keys(std::string_view section) const;

   private:
    friend class PrivateProfile;
    explicit Snapshot(std::shared_ptr<const Parsed> parsed) : parsed_(std::move(parsed)) {}

    std::shared_ptr<const Parsed> parsed_;  // null: no file
  };

  PrivateProfile() = default;
  explicit PrivateProfile(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }
  void setPath(std::filesystem::path path) { path_ = std::move(path); }

  // The value of key, or std::nullopt when the file, the section or the key is
  // missing. The value is trimmed of blanks and one surrounding pair of equal
  // quotes (double or single) is dropped. The first of equal keys wins; keys of
  // a repeated section after the first are not seen.
  std::optional<std::string> find(std::string_view section, std::string_view key) const;
  std::string read(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  std::vector<std::string> keys(std::string_view section) const;
  std::vector<std::string> sections() const;
  Snapshot snapshot() const;

  // Sets key to value (replacing the first of equal keys, appending a missing
  // key at the end of its section and a missing section at the end of the
  // file); std::nullopt removes every line of the key in the section. A value
  // that reading would alter (surrounding blanks or quotes) is written quoted so
  // that it reads back unchanged. Returns false when the file cannot be read or
  // written, or when section, key or value cannot be stored on one line.
  bool write(std::string_view section, std::string_view key, std::optional<std::string_view> value);
  // Sets key as write() does, but puts text right after "=" as given, unquoted,
  // replacing the blanks the line had there: for values the suite's modules
  // write in a form of their own ("Number= 12"). Reading gives the text trimmed
  // and unquoted. False as for write().
  bool writeVerbatim(std::string_view section, std::string_view key, std::string_view text);
  bool removeKey(std::string_view section, std::string_view key) { return write(section, key, std::nullopt); }
  // Removes every section of that name with all its lines.
  bool removeSection(std::string_view section);

  // Text helpers shared with the snapshot; exposed for the support tests.
  static std::string_view trimBlanks(std::string_view text);
  static std::string unquoteValue(std::string_view rawValue);
  static bool equalNoCase(std::string_view a, std::string_view b);

  // How many times this process scanned a profile text for reading; for the
  // support tests: an unchanged file is scanned once, however often read.
  static std::size_t parseCount();

 private:
  std::filesystem::path path_;
};

}  // namespace kov::support
