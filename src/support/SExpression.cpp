/*
 * Node queries, block storage and the one reader that both parseSExpression and SItemReader drive.
 * Source hands out characters from a text, or from a file in 64 KiB blocks, counting lines;
 * readItem builds nested lists without recursion, stacking open elements in pending and copying
 * each finished list's elements into the arena in one piece, so a list's span never moves.
 * parseSExpression reads one root list into an arena taken from the thread's spare, which a
 * destroyed document may give back. SItemReader opens the outer list, then clears its own arena
 * before each element.
 */
#include "support/SExpression.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kov::support {

std::string_view SNode::head() const {
  if (!isList() || items.empty() || items.front().type != Type::Atom) return {};
  return items.front().text;
}

const SNode* SNode::find(std::string_view name) const {
  if (!isList()) return nullptr;
  // An empty name also matches atoms, strings and lists whose first element is not an atom, since
  // head() gives "" for all of them.
  for (const SNode& item : items)
    if (item.head() == name) return &item;
  return nullptr;
}

std::vector<const SNode*> SNode::findAll(std::string_view name) const {
  std::vector<const SNode*> found;
  if (!isList()) return found;
  for (const SNode& item : items)
    if (item.head() == name) found.push_back(&item);
  return found;
}

std::optional<double> SNode::number() const {
  if (type != Type::Atom || text.empty()) return std::nullopt;
  // Plain decimals only: no exponent, no "inf" or "nan", no hex.
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  // std::from_chars takes a leading '-' but not '+', so only a plus sign is skipped: "+3" parses
  // from "3".
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  double value = 0;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

// Characters that end an atom: white space, parentheses and the quote.
struct AtomEnds {
  bool table[256] = {};
  constexpr AtomEnds() {
    for (const unsigned char c : {' ', '\t', '\r', '\n', '(', ')', '"'}) table[c] = true;
  }
};
constexpr AtomEnds kAtomEnds;
bool endsAtom(char c) { return kAtomEnds.table[static_cast<unsigned char>(c)]; }

}  // namespace

template <class T>
T* SArena::Blocks<T>::take(std::size_t n, std::size_t blockSize) {
  // Moves past blocks whose room left is less than n; that room stays unused until clear().
  // Example: 4000 of 4096 used and n 200 goes to the next block.
  while (current < blocks.size() && blocks[current].size - used < n) {
    ++current;
    used = 0;
  }
  if (current == blocks.size()) {
    // A request larger than the block size gets a block of exactly its own size, e.g. a list of
    // 5000 elements.
    const std::size_t size = n > blockSize ? n : blockSize;
    blocks.push_back({std::make_unique<T[]>(size), size});
    used = 0;
  }
  T* out = blocks[current].data.get() + used;
  used += n;
  return out;
}

std::span<SNode> SArena::nodes(std::size_t n) { return {nodes_.take(n, 4096), n}; }

std::string_view SArena::text(std::string_view s) {
  if (s.empty()) return {};
  char* out = chars_.take(s.size(), 64 * 1024);
  std::copy(s.begin(), s.end(), out);
  return {out, s.size()};
}

// Blocks are kept; the next take() starts again at the first one and overwrites what earlier spans
// and views point at.
void SArena::clear() {
  nodes_.current = nodes_.used = 0;
  chars_.current = chars_.used = 0;
}

// Characters from a text or from a file read in blocks, with the line count.
struct SItemReader::Source {
  std::FILE* file = nullptr;
  std::string_view text;
  std::string block;
  std::size_t pos = 0;
  std::size_t consumed = 0;  // bytes of earlier blocks
  int line = 1;
  SArena* arena = nullptr;  // the reader's own, or the document's
  SArena own;
  // The elements of the lists being read, innermost last, and where each
  // open list's elements start.
  std::vector<SNode> pending;
  std::vector<std::size_t> starts;
  std::string scratch;

  // Once the text is used up and a file is set, loads the next block of up to 64 KiB; consumed
  // adds the finished block, so consumed + pos counts bytes from the start. False at the end of a
  // text or when fread returns nothing.
  bool more() {
    if (pos < text.size()) return true;
    if (file == nullptr) return false;
    consumed += text.size();
    block.resize(1 << 16);
    const std::size_t n = std::fread(block.data(), 1, block.size(), file);
    block.resize(n);
    text = block;
    pos = 0;
    return n > 0;
  }
  char peek() const { return text[pos]; }
  // Skips white space; false at the end of the input.
  bool skipSpace() {
    for (;;) {
      const char* p = text.data() + pos;
      const char* const end = text.data() + text.size();
      for (; p < end; ++p) {
        if (*p == '\n') {
          ++line;
        } else if (*p != ' ' && *p != '\t' && *p != '\r') {
          pos = static_cast<std::size_t>(p - text.data());
          return true;
        }
      }
      pos = text.size();
      if (!more()) return false;
    }
  }

  bool fail(SParseError& error, int at, std::string reason) {
    error = SParseError{at, std::move(reason)};
    return false;
  }

  // Reads one atom, string or list (the input stands at its first character,
  // not white space, not ')'); lists nest at most `depth` deep. Iterative: the
  // depth is bounded anyway, and a refused file must not cost the stack.
  bool readItem(SNode& out, int depth, SParseError& error) {
    pending.clear();
    starts.clear();
    if (pending.capacity() < 1024) pending.reserve(1024);
    for (;;) {
      // An unclosed list is reported at the line of the innermost open list, whose node sits just
      // before its first element in pending.
      if (!skipSpace()) return fail(error, starts.empty() ? line : pending[starts.back() - 1].line, "list not closed");
      const char c = text[pos];
      if (c == '(') {
        // starts holds one entry per open list; with depth 0 any list is refused.
        if (static_cast<int>(starts.size()) >= depth) return fail(error, line, "lists nested too deep");
        pending.emplace_back().line = line;  // the list itself, its elements follow it
        starts.push_back(pending.size());
        ++pos;
        continue;
      }
      if (c == ')') {
        ++pos;
        // starts is not empty here: every caller checks that the item does not begin with ')'.
        const std::size_t start = starts.back();
        starts.pop_back();
        // Example "(a (b c))": pending is [L1 a L2 b c], starts [1 3]; the first ')' copies b c
        // and leaves [L1 a L2], the second copies a L2 and returns L1.
        const std::span<SNode> items = arena->nodes(pending.size() - start);
        std::copy(pending.begin() + static_cast<std::ptrdiff_t>(start), pending.end(), items.begin());
        pending.resize(start);
        pending.back().items = items;
        if (starts.empty()) {
          out = pending.back();
          return true;
        }
        continue;
      }
      SNode node;
      node.line = line;
      if (c == '"') {
        node.type = SNode::Type::String;
        ++pos;
        bool closed = false;
        scratch.clear();
        while (more()) {
          // The run up to the next quote, escape or line break in one piece.
          const std::size_t from = pos;
          while (pos < text.size() && text[pos] != '"' && text[pos] != '\\' && text[pos] != '\n') ++pos;
          scratch.append(text.substr(from, pos - from));
          // The block ended inside the string; more() loads the next block or ends the loop.
          if (pos == text.size()) continue;
          const char s = text[pos++];
          if (s == '"') {
            closed = true;
            break;
          }
          // A raw line break stays in the value and counts a line.
          if (s == '\n') {
            ++line;
            scratch += s;
            continue;
          }
          // A backslash at the very end of the input leaves the string unclosed.
          if (!more()) break;
          const char e = text[pos++];
          if (e == '"' || e == '\\') {
            scratch += e;
          } else if (e == 'n') {
            scratch += '\n';
          } else {
            return fail(error, line, std::string("unknown escape \\") + e + " in a string");
          }
        }
        if (!closed) return fail(error, node.line, "string not closed");
        node.text = arena->text(scratch);
      } else {
        node.type = SNode::Type::Atom;
        const std::size_t from = pos;
        while (pos < text.size() && !endsAtom(text[pos])) ++pos;
        // The atom ended inside the block, or the input is a text with nothing more to come.
        if (pos < text.size() || file == nullptr) {
          node.text = arena->text(text.substr(from, pos - from));
        } else {
          // The atom goes on in the next block.
          scratch.assign(text.substr(from));
          while (more()) {
            const std::size_t start = pos;
            while (pos < text.size() && !endsAtom(text[pos])) ++pos;
            scratch.append(text.substr(start, pos - start));
            if (pos < text.size()) break;
          }
          node.text = arena->text(scratch);
        }
      }
      // With no list open the item is a lone atom or string, as when open() reads the head word.
      if (starts.empty()) {
        out = node;
        return true;
      }
      pending.push_back(node);
    }
  }
};

namespace {

// The blocks of the last document this thread let go of.
thread_local std::unique_ptr<SArena> tSpareArena;

}  // namespace

// Keeps at most one spare arena per thread; when one is already kept this arena is freed, and a
// moved-from document has none to give.
SDocument::~SDocument() {
  if (arena_ && !tSpareArena) {
    arena_->clear();
    tSpareArena = std::move(arena_);
  }
}

std::optional<SDocument> parseSExpression(std::string_view text, SParseError* error) {
  std::unique_ptr<SArena> arena = tSpareArena ? std::move(tSpareArena) : std::make_unique<SArena>();
  SItemReader::Source source;
  source.text = text;
  source.arena = arena.get();
  SParseError failure;
  auto fail = [&](int at, std::string reason) -> std::optional<SDocument> {
    if (error != nullptr) *error = SParseError{at, std::move(reason)};
    return std::nullopt;
  };
  if (!source.skipSpace()) return fail(source.line, "no expression");
  if (source.peek() == ')') return fail(source.line, "')' without a list to close");
  if (source.peek() != '(') return fail(source.line, "text outside a list");
  SNode root;
  if (!source.readItem(root, kMaxSDepth, failure)) return fail(failure.line, failure.reason);
  // Anything but white space after the root list is refused.
  if (source.skipSpace())
    return source.peek() == ')' ? fail(source.line, "')' without a list to close")
                                : fail(source.line, "text after the end of the expression");
  return SDocument(root, std::move(arena));
}

SItemReader::SItemReader(std::FILE* file) : source_(std::make_unique<Source>()) {
  source_->file = file;
  source_->arena = &source_->own;
}
SItemReader::SItemReader(std::string_view text) : source_(std::make_unique<Source>()) {
  source_->text = text;
  source_->arena = &source_->own;
}
SItemReader::~SItemReader() = default;

std::size_t SItemReader::offset() const { return source_->consumed + source_->pos; }

bool SItemReader::open() {
  Source& s = *source_;
  auto fail = [&](std::string reason) {
    failed_ = true;
    error_ = SParseError{s.line, std::move(reason)};
    return false;
  };
  if (!s.skipSpace()) return fail("no expression");
  if (s.peek() != '(') return fail(s.peek() == ')' ? "')' without a list to close" : "text outside a list");
  ++s.pos;
  const int line = s.line;
  if (!s.skipSpace()) return failed_ = true, error_ = SParseError{line, "list not closed"}, false;
  // The head must be an atom; a nested list, a string or an empty list is refused.
  if (s.peek() == '(' || s.peek() == ')' || s.peek() == '"') return fail("the list has no head word");
  SNode head;
  // Depth 0 lets readItem take only a lone atom, returned without touching the list stacks.
  if (!s.readItem(head, 0, error_)) return failed_ = true, false;
  head_ = std::string(head.text);
  openLine_ = line;
  opened_ = true;
  return true;
}

std::optional<SNode> SItemReader::next() {
  if (!opened_ || done_ || failed_) return std::nullopt;
  Source& s = *source_;
  if (!s.skipSpace()) {
    failed_ = true;
    error_ = SParseError{openLine_, "list not closed"};
    return std::nullopt;
  }
  if (s.peek() == ')') {
    ++s.pos;
    // After the outer list closes, only white space may follow before done_ is set.
    if (s.skipSpace()) {
      failed_ = true;
      error_ =
          SParseError{s.line, s.peek() == ')' ? "')' without a list to close" : "text after the end of the expression"};
      return std::nullopt;
    }
    done_ = true;
    return std::nullopt;
  }
  // Frees the previous item's storage for reuse, which is why an item lives only until the next
  // call.
  s.arena->clear();
  SNode item;
  // One less than kMaxSDepth, as the outer list already counts as one level.
  if (!s.readItem(item, kMaxSDepth - 1, error_)) {
    failed_ = true;
    return std::nullopt;
  }
  return item;
}

}  // namespace kov::support
