#pragma once
// A small, strict reader of S-expressions as KiCad writes its libraries:
// lists in parentheses, bare atoms (words and numbers, kept as written) and
// quoted strings with the escapes \" \\ and \n. Anything else is refused with
// the line and the reason.
//
// Nodes and their texts live in blocks that belong to the document (or, for
// the item reader, to the reader until its next item), so that reading a
// large library costs no allocation per node.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kov::support {

struct SNode {
  enum class Type : unsigned char { List, Atom, String };
  Type type = Type::List;
  int line = 0;                  // where the node starts (from 1)
  std::string_view text;         // an atom as written, a string's value with its escapes resolved
  std::span<const SNode> items;  // the elements of a list

  bool isList() const { return type == Type::List; }
  // An atom or a string: its text; for anything else "".
  std::string_view value() const { return isList() ? std::string_view() : text; }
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

// Blocks of nodes and characters that never move once handed out.
class SArena {
 public:
  std::span<SNode> nodes(std::size_t n);
  std::string_view text(std::string_view s);
  // Forgets what was handed out and keeps the blocks for the next use.
  void clear();

 private:
  template <class T>
  struct Blocks {
    struct Block {
      std::unique_ptr<T[]> data;
      std::size_t size;
    };
    std::vector<Block> blocks;
    std::size_t current = 0, used = 0;
    T* take(std::size_t n, std::size_t blockSize);
  };
  Blocks<SNode> nodes_;
  Blocks<char> chars_;
};

// A parsed text: the root list, and the storage its nodes live in.
class SDocument : public SNode {
 public:
  SDocument(SNode root, std::unique_ptr<SArena> arena) : SNode(root), arena_(std::move(arena)) {}
  SDocument(SDocument&&) noexcept = default;
  SDocument& operator=(SDocument&&) noexcept = default;
  // Hands the blocks to the next parse of this thread: thousands of small
  // files are read one after the other.
  ~SDocument();

 private:
  std::unique_ptr<SArena> arena_;
};

// Parses a text that holds exactly one list (and white space around it).
// Lists may nest at most kMaxSDepth deep.
inline constexpr int kMaxSDepth = 200;
std::optional<SDocument> parseSExpression(std::string_view text, SParseError* error = nullptr);

// Reads one list element by element, so that a large file is never held as a
// whole tree: only the element being read is. The same rules and refusals as
// parseSExpression.
//   SItemReader reader(file);           // or SItemReader(text)
//   if (!reader.open()) ... reader.error()
//   while (auto item = reader.next()) ...
//   if (!reader.done()) ... reader.error()
// An item's nodes and texts stay valid until the next call of next().
class SItemReader {
 public:
  // Reads from the file (not closed here) or from the text (which must outlive the reader).
  explicit SItemReader(std::FILE* file);
  explicit SItemReader(std::string_view text);
  ~SItemReader();
  SItemReader(const SItemReader&) = delete;
  SItemReader& operator=(const SItemReader&) = delete;

  // Reads up to the outer list's head atom (`kicad_symbol_lib`); false on a refusal.
  bool open();
  const std::string& head() const { return head_; }
  // The next element of the outer list, whole; nullopt at the list's end
  // (then done()) or on a refusal (then error()).
  std::optional<SNode> next();
  // The outer list was closed and nothing but white space followed.
  bool done() const { return done_; }
  const SParseError& error() const { return error_; }
  // Bytes read so far.
  std::size_t offset() const;

 private:
  friend std::optional<SDocument> parseSExpression(std::string_view, SParseError*);
  struct Source;
  std::unique_ptr<Source> source_;
  std::string head_;
  int openLine_ = 0;
  bool opened_ = false, done_ = false, failed_ = false;
  SParseError error_;
};

}  // namespace kov::support
