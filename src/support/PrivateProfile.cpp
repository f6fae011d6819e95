#include "support/PrivateProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>

#include "kernel/store/ReplaceFile.h"

namespace kov::support {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = foldAscii(c);
  return out;
}

enum class FileState { Read, Missing, Failed };

// Reads the whole file; a missing file (or missing folder) is not an error for
// readers, a directory or an unreadable file is.
FileState readWholeFile(const fs::path& path, std::string& out) {
  out.clear();
  if (path.empty()) return FileState::Missing;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? FileState::Missing : FileState::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileState::Failed;
  }
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) out.resize(out.size() + 4096);  // file grew meanwhile
    ssize_t n = ::read(fd, out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      out.clear();
      return FileState::Failed;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(used);
  return FileState::Read;
}

std::string_view withoutBom(std::string_view content) {
  if (content.substr(0, kUtf8Bom.size()) == kUtf8Bom) content.remove_prefix(kUtf8Bom.size());
  return content;
}

// Splits text into lines; a line ends at "\r\n", "\n" or a lone "\r" (files
// from old editors), and the end is kept apart so that joining text and ends
// gives the input back. Reader and writer share it, so both see the same keys.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : rest_(text) {}

  bool next(std::string_view& line, std::string_view& eol) {
    if (rest_.empty()) return false;
    std::size_t length = std::min(rest_.find_first_of("\r\n"), rest_.size());
    std::size_t eolLength = 0;
    if (length < rest_.size()) eolLength = rest_.compare(length, 2, "\r\n") == 0 ? 2 : 1;
    line = rest_.substr(0, length);
    eol = rest_.substr(length, eolLength);
    rest_.remove_prefix(length + eolLength);
    return true;
  }

 private:
  std::string_view rest_;
};

enum class LineKind { Blank, Comment, Section, Key, Other };

struct LineInfo {
  LineKind kind = LineKind::Other;
  std::string_view name;      // section or key name
  std::string_view rawValue;  // trimmed, quotes still on
};

LineInfo classify(std::string_view line) {
  LineInfo info;
  std::string_view text = PrivateProfile::trimBlanks(line);
  if (text.empty()) {
    info.kind = LineKind::Blank;
    return info;
  }
  if (text.front() == ';' || text.front() == '#') {
    info.kind = LineKind::Comment;
    return info;
  }
  if (text.front() == '[') {
    std::size_t close = text.rfind(']');
    if (close != std::string_view::npos) {
      info.kind = LineKind::Section;
      info.name = PrivateProfile::trimBlanks(text.substr(1, close - 1));
    }
    return info;
  }
  std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return info;
  std::string_view key = PrivateProfile::trimBlanks(text.substr(0, eq));
  if (key.empty()) return info;
  info.kind = LineKind::Key;
  info.name = key;
  info.rawValue = PrivateProfile::trimBlanks(text.substr(eq + 1));
  return info;
}

// The file as editable lines.
struct Document {
  bool bom = false;
  struct Line {
    std::string text;
    std::string eol;
  };
  std::vector<Line> lines;

  void parse(std::string_view content) {
    bom = content.substr(0, kUtf8Bom.size()) == kUtf8Bom;
    LineCursor cursor(withoutBom(content));
    std::string_view text, eol;
    while (cursor.next(text, eol)) lines.push_back({std::string(text), std::string(eol)});
  }

  std::string join() const {
    std::string out;
    if (bom) out += kUtf8Bom;
    for (const Line& line : lines) {
      out += line.text;
      out += line.eol;
    }
    return out;
  }

  // New lines follow the file's own line ends.
  std::string newlineStyle() const {
    for (const Line& line : lines) {
      if (!line.eol.empty()) return line.eol;
    }
    return "\n";
  }

  // [header, end) of the first section named `section`, or {npos, npos}.
  std::pair<std::size_t, std::size_t> sectionRange(std::string_view section) const {
    constexpr std::size_t npos = std::string::npos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      LineInfo info = classify(lines[i].text);
      if (info.kind != LineKind::Section || !PrivateProfile::equalNoCase(info.name, section)) continue;
      std::size_t end = i + 1;
      while (end < lines.size() && classify(lines[end].text).kind != LineKind::Section) ++end;
      return {i, end};
    }
    return {npos, npos};
  }
};

bool hasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool validSectionName(std::string_view section) {
  return !section.empty() && !hasLineBreak(section) && PrivateProfile::trimBlanks(section).size() == section.size();
}

bool validKeyName(std::string_view key) {
  return !key.empty() && !hasLineBreak(key) && key.find('=') == std::string_view::npos &&
         PrivateProfile::trimBlanks(key).size() == key.size() && key.front() != '[' && key.front() != ';' &&
         key.front() != '#';
}

// A value that reading would change is wrapped in one pair of double quotes,
// which reading drops again.
std::string storedValue(std::string_view value) {
  bool trimmed = PrivateProfile::trimBlanks(value).size() != value.size();
  bool quoted = value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'');
  if (trimmed || quoted) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

// Through the one replace routine: readers and a power cut see either the old
// or the new file, never a part.
bool replaceFileAtomically(const fs::path& target, std::string_view content) {
  return kernel::replaceFile(target.string(), content);
}

// Sets, or with std::nullopt removes, key. Normally the value is stored so that
// reading gives it back (quoted where needed) after the blanks the line has
// behind "="; verbatim, the text stands right after "=" as given.
bool writeKey(const fs::path& path, std::string_view section, std::string_view key,
              std::optional<std::string_view> value, bool verbatim) {
  if (!validSectionName(section) || !validKeyName(key)) return false;
  if (value && hasLineBreak(*value)) return false;

  std::string content;
  if (path.empty() || readWholeFile(path, content) == FileState::Failed) return false;
  Document doc;
  doc.parse(content);
  const std::string newline = doc.newlineStyle();
  auto [header, end] = doc.sectionRange(section);
  bool sectionFound = header != std::string::npos;

  if (!value) {
    if (!sectionFound) return true;
    bool removed = false;
    for (std::size_t i = end; i-- > header + 1;) {
      LineInfo info = classify(doc.lines[i].text);
      if (info.kind == LineKind::Key && PrivateProfile::equalNoCase(info.name, key)) {
        doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
      }
    }
    return removed ? replaceFileAtomically(path, doc.join()) : true;
  }

  const std::string stored = verbatim ? std::string(*value) : storedValue(*value);
  if (sectionFound) {
    for (std::size_t i = header + 1; i < end; ++i) {
      std::string& text = doc.lines[i].text;
      LineInfo info = classify(text);
      if (info.kind != LineKind::Key || !PrivateProfile::equalNoCase(info.name, key)) continue;
      // Keep the key's spelling and the blanks around "=" as the file had them;
      // verbatim text brings its own blanks behind "=".
      std::size_t start = text.find('=') + 1;
      if (verbatim) {
        if (std::string_view(text).substr(start) == stored) return true;  // already holds it
      } else {
        if (PrivateProfile::unquoteValue(info.rawValue) == *value) return true;
        while (start < text.size() && isBlank(text[start])) ++start;
      }
      text = text.substr(0, start) + stored;
      return replaceFileAtomically(path, doc.join());
    }
    // After the section's last line that is not blank or a comment.
    std::size_t at = end;
    while (at > header + 1) {
      LineKind kind = classify(doc.lines[at - 1].text).kind;
      if (kind != LineKind::Blank && kind != LineKind::Comment) break;
      --at;
    }
    if (doc.lines[at - 1].eol.empty()) doc.lines[at - 1].eol = newline;
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), {std::string(key) + "=" + stored, newline});
    return replaceFileAtomically(path, doc.join());
  }

  if (!doc.lines.empty()) {
    if (doc.lines.back().eol.empty()) doc.lines.back().eol = newline;
    if (classify(doc.lines.back().text).kind != LineKind::Blank) doc.lines.push_back({"", newline});
  }
  doc.lines.push_back({"[" + std::string(section) + "]", newline});
  doc.lines.push_back({std::string(key) + "=" + stored, newline});
  return replaceFileAtomically(path, doc.join());
}

}  // namespace

// ---- text helpers ----------------------------------------------------------

std::string_view PrivateProfile::trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string PrivateProfile::unquoteValue(std::string_view rawValue) {
  std::string_view value = trimBlanks(rawValue);
  if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'')) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

bool PrivateProfile::equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  }
  return true;
}

// ---- snapshot --------------------------------------------------------------

const PrivateProfile::Snapshot::Section* PrivateProfile::Snapshot::findSection(std::string_view section) const {
  auto it = index_.find(folded(section));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

std::optional<std::string> PrivateProfile::Snapshot::find(std::string_view section, std::string_view key) const {
  const Section* found = findSection(section);
  if (found == nullptr) return std::nullopt;
  for (const Entry& entry : found->entries) {
    if (equalNoCase(entry.key, key)) return entry.value;
  }
  return std::nullopt;
}

std::string PrivateProfile::Snapshot::read(std::string_view section, std::string_view key,
                                           std::string_view defaultValue) const {
  std::optional<std::string> value = find(section, key);
  return value ? std::move(*value) : std::string(defaultValue);
}

bool PrivateProfile::Snapshot::hasSection(std::string_view section) const { return findSection(section) != nullptr; }

std::vector<std::string> PrivateProfile::Snapshot::sections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

std::vector<std::string> PrivateProfile::Snapshot::keys(std::string_view section) const {
  std::vector<std::string> names;
  if (const Section* found = findSection(section)) {
    for (const Entry& entry : found->entries) names.push_back(entry.key);
  }
  return names;
}

// ---- profile file ----------------------------------------------------------

PrivateProfile::PrivateProfile(std::filesystem::path path) : path_(std::move(path)) {}

std::optional<std::string> PrivateProfile::find(std::string_view section, std::string_view key) const {
  std::string content;
  if (readWholeFile(path_, content) != FileState::Read) return std::nullopt;
  // One pass; stops at the end of the first section of that name.
  LineCursor cursor(withoutBom(content));
  std::string_view text, eol;
  bool inSection = false;
  while (cursor.next(text, eol)) {
    LineInfo info = classify(text);
    if (info.kind == LineKind::Section) {
      if (inSection) return std::nullopt;
      inSection = equalNoCase(info.name, section);
    } else if (inSection && info.kind == LineKind::Key && equalNoCase(info.name, key)) {
      return unquoteValue(info.rawValue);
    }
  }
  return std::nullopt;
}

std::string PrivateProfile::read(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  std::optional<std::string> value = find(section, key);
  return value ? std::move(*value) : std::string(defaultValue);
}

PrivateProfile::Snapshot PrivateProfile::snapshot() const {
  Snapshot snap;
  std::string content;
  if (readWholeFile(path_, content) != FileState::Read) return snap;
  snap.loaded_ = true;
  LineCursor cursor(withoutBom(content));
  std::string_view text, eol;
  Snapshot::Section* current = nullptr;  // null outside a first section of its name
  while (cursor.next(text, eol)) {
    LineInfo info = classify(text);
    if (info.kind == LineKind::Section) {
      auto [it, added] = snap.index_.try_emplace(folded(info.name), snap.sections_.size());
      if (added) {
        snap.sections_.push_back({std::string(info.name), {}});
        current = &snap.sections_.back();
      } else {
        current = nullptr;
      }
    } else if (current != nullptr && info.kind == LineKind::Key) {
      bool seen = false;
      for (const Snapshot::Entry& entry : current->entries) {
        if (equalNoCase(entry.key, info.name)) {
          seen = true;
          break;
        }
      }
      if (!seen) current->entries.push_back({std::string(info.name), unquoteValue(info.rawValue)});
    }
  }
  return snap;
}

std::vector<std::string> PrivateProfile::keys(std::string_view section) const { return snapshot().keys(section); }

std::vector<std::string> PrivateProfile::sections() const { return snapshot().sections(); }

bool PrivateProfile::write(std::string_view section, std::string_view key, std::optional<std::string_view> value) {
  return writeKey(path_, section, key, value, false);
}

bool PrivateProfile::writeVerbatim(std::string_view section, std::string_view key, std::string_view text) {
  return writeKey(path_, section, key, text, true);
}

bool PrivateProfile::removeSection(std::string_view section) {
  if (section.empty()) return false;
  std::string content;
  FileState state = path_.empty() ? FileState::Missing : readWholeFile(path_, content);
  if (state == FileState::Failed) return false;
  if (state == FileState::Missing) return true;
  Document doc;
  doc.parse(content);
  bool removed = false;
  for (auto [header, end] = doc.sectionRange(section); header != std::string::npos;
       std::tie(header, end) = doc.sectionRange(section)) {
    doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(header),
                    doc.lines.begin() + static_cast<std::ptrdiff_t>(end));
    removed = true;
  }
  return removed ? replaceFileAtomically(path_, doc.join()) : true;
}

}  // namespace kov::support
