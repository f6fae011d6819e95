#include "support/PrivateProfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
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

// A large profile is held in transparent huge pages where the system offers
// them: faulting in 10 MB page by page costs more than parsing it.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* allocateBulk(std::size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes);
  const std::size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (memory == nullptr) throw std::bad_alloc();
  ::madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: without it, plain pages
  return memory;
}

void freeBulk(void* memory, std::size_t bytes) {
  if (bytes < kHugePage) {
    ::operator delete(memory);
  } else {
    std::free(memory);
  }
}

template <class T>
struct BulkAllocator {
  using value_type = T;
  BulkAllocator() = default;
  template <class U>
  BulkAllocator(const BulkAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(allocateBulk(n * sizeof(T))); }
  void deallocate(T* memory, std::size_t n) { freeBulk(memory, n * sizeof(T)); }
  friend bool operator==(const BulkAllocator&, const BulkAllocator&) { return true; }
};

template <class T>
using BulkVector = std::vector<T, BulkAllocator<T>>;

// The bytes of a file, not cleared before they are read in.
class FileText {
 public:
  FileText() = default;
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
  ~FileText() {
    if (data_ != nullptr) freeBulk(data_, capacity_);
  }

  char* data() { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  void clear() { size_ = 0; }
  // Keeps the first bytes; new ones are left as they come.
  void resize(std::size_t size) {
    if (size > capacity_) {
      const std::size_t capacity = std::max(size, capacity_ * 2);  // a growing file: few copies
      char* grown = static_cast<char*>(allocateBulk(capacity));
      if (size_ > 0) std::memcpy(grown, data_, size_);
      if (data_ != nullptr) freeBulk(data_, capacity_);
      data_ = grown;
      capacity_ = capacity;
    }
    size_ = size;
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

std::uint64_t hashNoCase(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the folded bytes
  for (char c : text) {
    hash ^= static_cast<unsigned char>(foldAscii(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

// Items in file order, each name (without case) once: the first wins. Found
// by name in constant time through an open-addressing table of positions.
// Item has the members `name` and `hash`.
template <class Item>
class FirstByName {
 public:
  // Adds item unless an item of an equal name is there; the added item (valid
  // until the next add), or null.
  Item* add(Item item) {
    item.hash = hashNoCase(item.name);
    if ((items_.size() + 1) * 2 > slots_.size()) grow();
    std::size_t slot = probe(item.name, item.hash);
    if (slots_[slot] != 0) return nullptr;
    items_.push_back(std::move(item));
    slots_[slot] = static_cast<std::uint32_t>(items_.size());
    return &items_.back();
  }

  const Item* find(std::string_view name) const {
    if (items_.empty()) return nullptr;
    std::uint32_t at = slots_[probe(name, hashNoCase(name))];
    return at == 0 ? nullptr : &items_[at - 1];
  }

  const BulkVector<Item>& items() const { return items_; }

 private:
  // The slot holding name, or the empty slot where it would go.
  std::size_t probe(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
      std::uint32_t at = slots_[slot];
      if (at == 0) return slot;
      const Item& item = items_[at - 1];
      if (item.hash == hash && PrivateProfile::equalNoCase(item.name, name)) return slot;
    }
  }

  void grow() {
    BulkVector<std::uint32_t> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(16, old.size() * 2), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t at : old) {
      if (at == 0) continue;
      std::size_t slot = static_cast<std::size_t>(items_[at - 1].hash) & mask;
      while (slots_[slot] != 0) slot = (slot + 1) & mask;
      slots_[slot] = at;
    }
  }

  BulkVector<Item> items_;
  BulkVector<std::uint32_t> slots_;  // 0: empty, else position in items_ + 1
};

enum class FileState { Read, Missing, Failed };

std::atomic<std::size_t> parses{0};

// Reads the whole file into out (a std::string or a FileText); a missing file
// (or missing folder) is not an error for readers, a directory or an
// unreadable file is. info, when given, receives the stat fields of the file
// that was read.
template <class Text>
FileState readWholeFile(const fs::path& path, Text& out, struct stat* info = nullptr) {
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
  if (info != nullptr) *info = st;
  // One byte more than the file has, so that its end shows without a regrowth.
  out.resize(static_cast<std::size_t>(st.st_size) + 1);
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

// The value trimmed, without one surrounding pair of equal quotes.
std::string_view unquotedView(std::string_view rawValue) {
  std::string_view value = PrivateProfile::trimBlanks(rawValue);
  if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'')) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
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
  explicit LineCursor(std::string_view text) : text_(text), nextLf_(find('\n')), nextCr_(find('\r')) {}

  bool next(std::string_view& line, std::string_view& eol) {
    if (pos_ >= text_.size()) return false;
    // The next CR and LF are searched with memchr and remembered, so a file
    // of one kind of line end is not searched again for the other per line.
    if (nextLf_ < pos_) nextLf_ = find('\n');
    if (nextCr_ < pos_) nextCr_ = find('\r');
    const std::size_t end = std::min(nextLf_, nextCr_);
    std::size_t eolLength = 0;
    if (end < text_.size()) eolLength = text_.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    line = text_.substr(pos_, end - pos_);
    eol = text_.substr(end, eolLength);
    pos_ = end + eolLength;
    return true;
  }

 private:
  // Position of the first c at or after pos_, or the size of the text.
  std::size_t find(char c) const {
    const void* at = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
    return at == nullptr ? text_.size() : static_cast<std::size_t>(static_cast<const char*>(at) - text_.data());
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t nextLf_;  // valid while not below pos_
  std::size_t nextCr_;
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

std::string PrivateProfile::unquoteValue(std::string_view rawValue) { return std::string(unquotedView(rawValue)); }

bool PrivateProfile::equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  }
  return true;
}

std::size_t PrivateProfile::parseCount() { return parses; }

// ---- parsed file -----------------------------------------------------------

struct PrivateProfile::Parsed {
  struct Entry {
    std::string_view name;
    std::uint64_t hash = 0;
    std::string_view value;  // unquoted
  };
  struct Keys {
    std::once_flag indexed;
    FirstByName<Entry> entries;
  };
  struct Section {
    std::string_view name;
    std::uint64_t hash = 0;
    std::string_view body;       // the lines after the header, up to the next section
    std::unique_ptr<Keys> keys;  // indexed at the first lookup in the section
  };

  FileText text;                  // every view points into it
  FirstByName<Section> sections;  // a repeated section after the first is not seen

  // The keys of section, indexed once, at the first look into them: a command
  // reads few of the sections, and a large section it does not read costs
  // one scan for its end only.
  static const FirstByName<Entry>& keysOf(const Section& section) {
    Keys& keys = *section.keys;
    std::call_once(keys.indexed, [&] {
      LineCursor cursor(section.body);
      std::string_view line, eol;
      while (cursor.next(line, eol)) {
        LineInfo info = classify(line);
        if (info.kind == LineKind::Key) keys.entries.add({info.name, 0, unquotedView(info.rawValue)});
      }
    });
    return keys.entries;
  }

  const Entry* find(std::string_view section, std::string_view key) const {
    const Section* found = sections.find(section);
    return found == nullptr ? nullptr : keysOf(*found).find(key);
  }

  // Finds the sections in one pass over the lines.
  void index() {
    ++parses;
    const std::string_view content = withoutBom(text.view());
    LineCursor cursor(content);
    std::string_view line, eol;
    Section* current = nullptr;  // the section being read; null in a repeated one
    auto endBody = [&](const char* at) {
      if (current == nullptr) return;
      current->body = {current->body.data(), static_cast<std::size_t>(at - current->body.data())};
    };
    while (cursor.next(line, eol)) {
      std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string_view::npos || line[first] != '[') continue;
      LineInfo info = classify(line);
      if (info.kind != LineKind::Section) continue;
      endBody(line.data());
      current = sections.add({info.name, 0, {eol.data() + eol.size(), 0}, std::make_unique<Keys>()});
    }
    endBody(content.data() + content.size());
  }
};

namespace {

std::int64_t nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(t.tv_nsec);
}

// The same file with the same size and times; a change of content by any
// writer changes at least the change time (ctime), which no program can set.
bool sameStamp(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         nanoseconds(a.st_mtim) == nanoseconds(b.st_mtim) && nanoseconds(a.st_ctim) == nanoseconds(b.st_ctim);
}

// File times move in ticks of the file system's clock: a write in the same
// tick as our read leaves the stamp as it was. A file changed within this
// margin before the read is therefore read again (and compared, not parsed)
// until a read starts this far after its last change.
constexpr std::int64_t kRecentChangeNs = 2'000'000'000;

// Few profiles are open at once: the suite's, the per-user store, the column
// widths.
constexpr std::size_t kCachedFiles = 8;

}  // namespace

class PrivateProfile::Cache {
 public:
  static Cache& instance() {
    static Cache cache;
    return cache;
  }

  // The file parsed, or null when it is missing or cannot be read. One stat
  // when the file is as it was; read and parse only when it changed.
  std::shared_ptr<const Parsed> load(const fs::path& path) {
    if (path.empty()) return nullptr;
    const std::string name = path.string();
    std::lock_guard<std::mutex> lock(mutex_);
    struct stat now {};
    if (::stat(name.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) {
      drop(name);
      return nullptr;
    }
    File* file = lookup(name);
    if (file != nullptr && !file->recent && sameStamp(file->stamp, now)) {
      file->used = ++clock_;
      return file->parsed;
    }
    struct timespec start {};
    ::clock_gettime(CLOCK_REALTIME, &start);
    auto fresh = std::make_shared<Parsed>();
    struct stat readStat {};
    if (readWholeFile(path, fresh->text, &readStat) != FileState::Read) {
      drop(name);
      return nullptr;
    }
    if (file == nullptr) file = add(name);
    if (file->parsed == nullptr || file->parsed->text.view() != fresh->text.view()) {
      fresh->index();
      file->parsed = std::move(fresh);
    }
    file->stamp = readStat;
    file->recent = nanoseconds(readStat.st_ctim) > nanoseconds(start) - kRecentChangeNs;
    file->used = ++clock_;
    return file->parsed;
  }

  // After a write of our own: the next read takes the file afresh.
  void forget(const fs::path& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    drop(path.string());
  }

 private:
  struct File {
    std::string path;
    struct stat stamp {};
    bool recent = false;  // changed too shortly before the read for the stamp to tell
    std::shared_ptr<const Parsed> parsed;
    std::uint64_t used = 0;
  };

  File* lookup(const std::string& path) {
    for (File& file : files_) {
      if (file.path == path) return &file;
    }
    return nullptr;
  }

  void drop(const std::string& path) {
    files_.erase(std::remove_if(files_.begin(), files_.end(), [&](const File& file) { return file.path == path; }),
                 files_.end());
  }

  // A new entry, in place of the least recently used one when full.
  File* add(const std::string& path) {
    if (files_.size() >= kCachedFiles) {
      auto oldest =
          std::min_element(files_.begin(), files_.end(), [](const File& a, const File& b) { return a.used < b.used; });
      files_.erase(oldest);
    }
    files_.push_back(File{path, {}, false, nullptr, 0});
    return &files_.back();
  }

  std::mutex mutex_;
  std::vector<File> files_;
  std::uint64_t clock_ = 0;
};

// ---- snapshot --------------------------------------------------------------

std::optional<std::string> PrivateProfile::Snapshot::find(std::string_view section, std::string_view key) const {
  if (parsed_ == nullptr) return std::nullopt;
  const Parsed::Entry* entry = parsed_->find(section, key);
  if (entry == nullptr) return std::nullopt;
  return std::string(entry->value);
}

std::string PrivateProfile::Snapshot::read(std::string_view section, std::string_view key,
                                           std::string_view defaultValue) const {
  std::optional<std::string> value = find(section, key);
  return value ? std::move(*value) : std::string(defaultValue);
}

bool PrivateProfile::Snapshot::hasSection(std::string_view section) const {
  return parsed_ != nullptr && parsed_->sections.find(section) != nullptr;
}

std::vector<std::string> PrivateProfile::Snapshot::sections() const {
  std::vector<std::string> names;
  if (parsed_ == nullptr) return names;
  names.reserve(parsed_->sections.items().size());
  for (const Parsed::Section& section : parsed_->sections.items()) names.emplace_back(section.name);
  return names;
}

std::vector<std::string> PrivateProfile::Snapshot::keys(std::string_view section) const {
  std::vector<std::string> names;
  if (parsed_ == nullptr) return names;
  if (const Parsed::Section* found = parsed_->sections.find(section)) {
    const auto& entries = Parsed::keysOf(*found).items();
    names.reserve(entries.size());
    for (const Parsed::Entry& entry : entries) names.emplace_back(entry.name);
  }
  return names;
}

// ---- profile file ----------------------------------------------------------

PrivateProfile::PrivateProfile(std::filesystem::path path) : path_(std::move(path)) {}

std::optional<std::string> PrivateProfile::find(std::string_view section, std::string_view key) const {
  return snapshot().find(section, key);
}

std::string PrivateProfile::read(std::string_view section, std::string_view key, std::string_view defaultValue) const {
  return snapshot().read(section, key, defaultValue);
}

PrivateProfile::Snapshot PrivateProfile::snapshot() const { return Snapshot(Cache::instance().load(path_)); }

std::vector<std::string> PrivateProfile::keys(std::string_view section) const { return snapshot().keys(section); }

std::vector<std::string> PrivateProfile::sections() const { return snapshot().sections(); }

bool PrivateProfile::write(std::string_view section, std::string_view key, std::optional<std::string_view> value) {
  const bool written = writeKey(path_, section, key, value, false);
  Cache::instance().forget(path_);
  return written;
}

bool PrivateProfile::writeVerbatim(std::string_view section, std::string_view key, std::string_view text) {
  const bool written = writeKey(path_, section, key, text, true);
  Cache::instance().forget(path_);
  return written;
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
  if (!removed) return true;
  const bool written = replaceFileAtomically(path_, doc.join());
  Cache::instance().forget(path_);
  return written;
}

}  // namespace kov::support
