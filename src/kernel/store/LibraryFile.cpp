#include "kernel/LibraryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "kernel/store/Endian.h"
#include "kernel/store/LibHeader.h"
#include "kernel/store/LibName.h"
#include "kernel/store/LibRecord.h"
#include "kernel/store/LibraryBuilder.h"
#include "kernel/store/ObjectCodec.h"
#include "kernel/store/OrderRecord.h"
#include "kernel/store/ReplaceFile.h"
#include "kernel/store/StoreFile.h"

namespace kov::kernel {

using namespace libfmt;

namespace {

// The longest a writer waits for the library, over all the files it may find
// under the name meanwhile.
constexpr auto kLockTimeout = std::chrono::seconds(10);
constexpr uint64_t kCompactSlack = uint64_t(1) << 20;  // dead bytes tolerated beyond the live bytes
// Records written after the name index, tolerated before a rewrite renews it:
// this much, or a sixty-fourth of the live bytes, whichever is more.
constexpr uint64_t kTailSlack = uint64_t(256) << 10;
constexpr uint64_t kTailShare = 64;
constexpr uint64_t kRangeWindow = uint64_t(256) << 10;  // bytes per read of a page of record heads
// Reads of one commit begun again because a commit or a rename landed
// during them; a writer saving in a loop commits every few tens of microseconds.
constexpr int kReadRetries = 64;

// Between such tries, after the first few: a pause that grows a little, so
// that a reader the scheduler keeps interrupting gets past a writer's burst.
void backOff(int attempt) {
  if (attempt >= 4) std::this_thread::sleep_for(std::chrono::microseconds(std::min(attempt * 8, 400)));
}
constexpr uint64_t kReadWindow = uint64_t(1) << 20;  // bytes per read of a pass over the table or the log
std::atomic<bool> gSyncWrites{true};

bool kindFits(LibType type, ObjectKind kind) { return (type == LibType::Element) == (kind == ObjectKind::Element); }

const char* typeName(uint32_t type) {
  return type == uint32_t(LibType::Element) ? "an element library" : "a symbol library";
}

// The flushes of new files and folders, skipped when writes are not synced.
bool syncNewFile(StoreFile& f) { return !gSyncWrites || f.syncAll(); }
bool syncFolder(const std::string& path) { return !gSyncWrites || StoreFile::syncFolderOf(path); }

std::string sysError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Reads records of the log in ascending offset order through one buffer, so
// that a pass over a whole library reads the file front to back in large
// reads. A record that reaches past the end of the file (it shrank) is not
// readable; nothing is mapped that could fault.
class LogReader {
 public:
  LogReader(const StoreFile& file, uint64_t logStart, uint64_t logEnd, uint64_t window = kReadWindow)
      : file_(file), start_(logStart), end_(logEnd), window_(window) {}

  // The record at `off`, its bytes at bytes() until the next call; nullopt when
  // it cannot be read or its head is broken. Delete markers only when asked for.
  std::optional<LibRecord::Head> at(uint64_t off, bool markers = false) {
    last_ = nullptr;
    if (off < start_ || off >= end_ || end_ - off < LibRecord::kHeadSize || !cover(off, LibRecord::kHeadSize))
      return std::nullopt;
    uint64_t length = le::load32(ptr(off) + 4);
    if (length < LibRecord::kHeadSize || length > end_ - off || !cover(off, length)) return std::nullopt;
    last_ = ptr(off);
    return LibRecord::parse(last_, length, markers);
  }
  // Head, name and description of the record at `off` (the body is not read).
  std::optional<LibRecord::Head> headAt(uint64_t off, bool markers = false) {
    last_ = nullptr;
    if (off < start_ || off >= end_ || end_ - off < LibRecord::kHeadSize || !cover(off, LibRecord::kHeadSize))
      return std::nullopt;
    uint64_t length = le::load32(ptr(off) + 4);
    uint64_t text = LibRecord::headAndTextSize(ptr(off), LibRecord::kHeadSize);
    if (length < LibRecord::kHeadSize || length > end_ - off || text > length || !cover(off, text)) return std::nullopt;
    return LibRecord::parseHead(ptr(off), text, length, markers);
  }
  const unsigned char* bytes() const { return last_; }

 private:
  const unsigned char* ptr(uint64_t off) const { return buf_.data() + (off - base_); }
  bool cover(uint64_t off, uint64_t n) {
    if (off >= base_ && off + n <= base_ + have_) return true;
    uint64_t want = std::min(std::max(window_, n), end_ - off);
    if (buf_.size() < want) buf_.resize(want);
    have_ = 0;
    if (!file_.readAt(off, buf_.data(), want)) return false;
    base_ = off;
    have_ = want;
    return true;
  }

  const StoreFile& file_;
  uint64_t start_, end_, window_;
  std::vector<unsigned char> buf_;
  uint64_t base_ = 0, have_ = 0;
  const unsigned char* last_ = nullptr;
};

// The name index of a library (the order record at hdr.orderAt), read a few
// blocks at a time; every block read is checked against its CRC.
class IndexReader {
 public:
  using Entry = OrderRecord::Entry;
  IndexReader(const StoreFile& file, const LibHeader& hdr) : file_(file), at_(hdr.orderAt), end_(hdr.tailStart) {}

  // Reads the head; false (with the reason) when there is no intact index.
  bool open(std::string* why) {
    unsigned char head[OrderRecord::kHeadSize];
    if (at_ == 0 || end_ - at_ < OrderRecord::kHeadSize) return *why = "no room for its head", false;
    if (!file_.readAt(at_, head, sizeof head)) return *why = "cannot read its head", false;
    auto h = OrderRecord::parseHead(head);
    if (!h) return *why = "its head is damaged", false;
    if (h->length != end_ - at_) return *why = "its length does not match the header", false;
    count_ = h->count;
    return true;
  }
  uint64_t count() const { return count_; }

  // Entries from..to-1 appended to out, in one read; false when unreadable or damaged.
  bool read(uint64_t from, uint64_t to, std::vector<Entry>& out) const {
    if (from >= to) return true;
    if (to > count_) return false;
    uint64_t b0 = from / OrderRecord::kPerBlock, b1 = (to - 1) / OrderRecord::kPerBlock + 1;
    std::vector<unsigned char> buf(OrderRecord::blocksSize(b0, b1 - b0, count_));
    if (!file_.readAt(at_ + OrderRecord::blockAt(b0), buf.data(), buf.size())) return false;
    std::vector<Entry> all;
    all.reserve((b1 - b0) * OrderRecord::kPerBlock);
    if (!OrderRecord::decodeBlocks(buf.data(), b0, b1 - b0, count_, all)) return false;
    uint64_t skip = from - b0 * OrderRecord::kPerBlock;
    out.insert(out.end(), all.begin() + long(skip), all.begin() + long(skip + (to - from)));
    return true;
  }
  // One entry, through a cache of whole blocks (searches come back to the same ones).
  std::optional<Entry> entry(uint64_t j) {
    if (j >= count_) return std::nullopt;
    uint64_t b = j / OrderRecord::kPerBlock;
    auto it = cache_.find(b);
    if (it == cache_.end()) {
      if (cache_.size() >= kCachedBlocks) cache_.clear();
      std::vector<Entry> block;
      uint64_t end = std::min(count_, (b + 1) * OrderRecord::kPerBlock);
      if (!read(b * OrderRecord::kPerBlock, end, block)) return std::nullopt;
      it = cache_.emplace(b, std::move(block)).first;
    }
    return it->second[j - b * OrderRecord::kPerBlock];
  }

 private:
  static constexpr size_t kCachedBlocks = 1024;
  const StoreFile& file_;
  uint64_t at_, end_;
  uint64_t count_ = 0;
  std::unordered_map<uint64_t, std::vector<Entry>> cache_;
};

// A new library appears under its name complete or not at all: it is written to
// a private temporary and then moved into place without replacing a library that
// another process created meanwhile.
bool createEmpty(const std::string& path, LibType type, std::string* error) {
  static std::atomic<unsigned> serial{0};
  std::string tmp = path + ".kovnew." + std::to_string(getpid()) + "." + std::to_string(serial++);
  int fd = openLockedTemporary(tmp, O_TRUNC, 0666);  // locked until renamed: its writer is alive
  if (fd < 0) return *error = sysError("cannot create " + tmp), false;
  StoreFile f(fd);
  if (!LibraryBuilder(type, 1).writeTo(f) || !syncNewFile(f)) {
    *error = sysError("cannot write " + tmp);
    unlink(tmp.c_str());
    return false;
  }
  int r = renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (r != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) r = link(tmp.c_str(), path.c_str());
  bool ok = r == 0 || errno == EEXIST;  // EEXIST: another writer was first, its library is used
  if (!ok) *error = sysError("cannot create " + path);
  unlink(tmp.c_str());
  if (ok && !syncFolder(path)) return *error = sysError("cannot flush the folder of " + path), false;
  return ok;
}

}  // namespace

struct LibraryFile::Impl {
  std::string path;
  LibType type = LibType::Element;
  Mode mode = Mode::Read;
  StoreFile file;
  LibHeader hdr;        // the header in effect
  bool broken = false;  // a write failed halfway: no further writes through this object
  dev_t dev = 0;        // identity of the open file, to notice a replaced one
  ino_t ino = 0;
  static constexpr size_t kHeadersSize = kHeaderB + kHeaderSize;
  unsigned char seenHeaders[kHeadersSize];  // a reader's header bytes behind hdr
  bool seenValid = false;
  // A reader read the hash table, the one part a writer changes in place.
  mutable bool tableRead = false;
  mutable std::string error;

  struct Slot {
    uint64_t value;
    uint32_t hash;
  };
  struct Probe {
    bool ok = false;  // false: the table or a record head is damaged
    bool found = false;
    uint64_t slot = 0;  // the name's slot, or where to insert it
    uint64_t offset = 0;
    uint32_t length = 0;
    bool reusesTombstone = false;
    std::optional<bool> nextFree;  // whether the slot after the name's is free, when the lookup saw it
  };
  struct LastProbe {
    bool valid = false;
    uint32_t sequence = 0;
    std::string name;
    Probe p;
  };
  mutable LastProbe lastProbe;  // a writer's last lookup, see probe()
  struct Record {
    std::vector<unsigned char> bytes;
    LibRecord::Head head;  // views into bytes
  };
  struct Copies {
    std::optional<LibHeader> a, b;  // decoded and consistent with the file
    bool magicA = false, magicB = false;
    unsigned char raw[kHeadersSize];
  };

  bool fail(std::string why) const {
    error = std::move(why);
    return false;
  }
  bool breakOff(const std::string& what) {
    broken = true;
    return fail(sysError(what + " " + path));
  }

  // --- headers -------------------------------------------------------------

  // `size` is taken after the copies were read (`read`, when the caller has
  // them) or before: the file only grows while they say it is this long.
  Copies readCopies(std::optional<uint64_t> size, const unsigned char* read = nullptr) const {
    Copies c;
    unsigned char* raw = c.raw;
    if (!size || *size < kTableOffset) return c;
    if (read)
      std::memcpy(raw, read, kHeadersSize);
    else if (!file.readAt(0, raw, kHeadersSize))
      return c;
    c.magicA = LibHeader::hasMagic(raw + kHeaderA);
    c.magicB = LibHeader::hasMagic(raw + kHeaderB);
    auto a = LibHeader::decode(raw + kHeaderA), b = LibHeader::decode(raw + kHeaderB);
    if (a && a->consistent(*size)) c.a = a;
    if (b && b->consistent(*size)) c.b = b;
    return c;
  }

  static const LibHeader* chosen(const Copies& c) {
    if (c.a && c.b) return c.b->newerThan(*c.a) ? &*c.b : &*c.a;
    return c.a ? &*c.a : (c.b ? &*c.b : nullptr);
  }

  // Readers: growth and compaction put a new file under the name; a reader
  // that stays open follows it instead of reading the replaced file.
  // `known`: the name's stat, when the caller has just taken it.
  bool followRename(const struct stat* known = nullptr) {
    struct stat named, st;
    if (mode != Mode::Read) return false;
    if (known)
      named = *known;
    else if (stat(path.c_str(), &named) != 0)
      return false;
    if (named.st_ino == ino && named.st_dev == dev) return false;
    bool notRegular = false;
    int fd = StoreFile::openRegular(path, O_RDONLY, &notRegular, &st);
    if (fd < 0) return false;
    file = StoreFile(fd);
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
  }

  // Takes the valid copy with the higher sequence. Readers call this before
  // every operation so that they follow a writer working on the same file.
  bool refresh(bool* moved = nullptr, const struct stat* known = nullptr) {
    bool m = followRename(known);
    if (moved) *moved = m;
    // Header bytes as last taken: the header in effect is the same (a file cut
    // short since then fails the reads that reach past its end).
    unsigned char raw[kHeadersSize];
    const bool read = !m && seenValid && file.readAt(0, raw, kHeadersSize);
    if (read && std::memcmp(raw, seenHeaders, kHeadersSize) == 0) return true;
    Copies c;
    return takeHeaders(c, read ? raw : nullptr);
  }

  // Reads both copies (unless `read` holds them) and takes the one in effect;
  // `c` keeps what was read.
  bool takeHeaders(Copies& c, const unsigned char* read = nullptr) {
    seenValid = false;
    // The copies before the size: a writer appends its record before the
    // header that counts it, so a size taken first may be short of it.
    unsigned char raw[kHeadersSize];
    if (!read && file.readAt(0, raw, kHeadersSize)) read = raw;
    auto sz = file.size();  // every time: another program may have cut the file short
    if (!sz) return fail(sysError("cannot read " + path));
    if (*sz < kTableOffset) return fail("not a library file (too short): " + path);
    c = readCopies(sz, read);
    const LibHeader* h = chosen(c);
    if (!h) {
      if (!c.magicA && !c.magicB) return fail("not a library file: " + path);
      return fail("both header copies are damaged: " + path);
    }
    hdr = *h;
    if (mode == Mode::Read) {
      std::memcpy(seenHeaders, c.raw, kHeadersSize);
      seenValid = true;
    }
    return true;
  }

  // Whether the header taken last is still the one in effect in the open
  // file: nothing a writer changes in place (the table) changed since.
  bool stillInEffect() const {
    unsigned char raw[kHeadersSize];
    if (!file.readAt(0, raw, kHeadersSize)) return false;
    if (seenValid && std::memcmp(raw, seenHeaders, kHeadersSize) == 0) return true;
    Copies c = readCopies(file.size(), raw);
    const LibHeader* h = chosen(c);
    return h && *h == hdr;
  }
  // Called right after a reader's reads of the table: true when they are of
  // the commit in effect, so that what follows (records, never changed in
  // place) needs no second look. False leaves the operation to be begun again.
  bool tableSettled() const {
    if (mode != Mode::Read || !tableRead) return true;
    if (!stillInEffect()) return false;
    tableRead = false;
    return true;
  }

  bool flush() { return !gSyncWrites || file.syncData(); }

  bool writeHeaderCopy(uint64_t at, const LibHeader& h) {
    unsigned char buf[kHeaderSize];
    h.encode(buf);
    return file.writeAt(at, buf, kHeaderSize);
  }

  // Write mode, at open: makes both copies equal to the one in effect and
  // writes the last commit's slot change (a crash may have come before it).
  // Copy A first, the commit point: a file left by writers that wrote copy B
  // first may hold B one commit ahead. `c`: the copies as the open read them.
  bool repair(const Copies& c) {
    bool fixA = !c.a || !(*c.a == hdr), fixB = !c.b || !(*c.b == hdr);
    if (fixA && !writeHeaderCopy(kHeaderA, hdr)) return breakOff("cannot write");
    if (fixB && !writeHeaderCopy(kHeaderB, hdr)) return breakOff("cannot write");
    if (hdr.intentSlot != LibHeader::kNoIntent) {
      auto s = tableSlot(hdr.intentSlot);
      if (!s) return breakOff("cannot read");
      if (s->value != hdr.intentValue || s->hash != hdr.intentHash)
        if (!writeSlot(hdr.intentSlot, hdr.intentValue, hdr.intentHash)) return false;
    }
    if ((fixA || fixB) && !flush()) return breakOff("cannot flush");
    return true;
  }

  // --- table and records ---------------------------------------------------

  std::string readError() const { return sysError("cannot read " + path); }

  static Slot slotIn(const unsigned char* p) { return {le::load64(p), le::load32(p + 8)}; }
  std::optional<Slot> tableSlot(uint64_t i) const {
    tableRead = true;
    unsigned char buf[kSlotSize];
    if (!file.readAt(kTableOffset + i * kSlotSize, buf, kSlotSize)) return std::nullopt;
    return slotIn(buf);
  }
  // The table as of the header in effect: the last commit's slot change applies
  // even when the crash came before it was written.
  std::optional<Slot> slotAt(uint64_t i) const {
    if (i == hdr.intentSlot) return Slot{hdr.intentValue, hdr.intentHash};
    return tableSlot(i);
  }
  // Calls keepGoing(i, slot) for the slots from..to-1 in order (as slotAt sees
  // them), reading the table in large pieces. False when it cannot be read.
  template <class F>
  bool forEachSlot(uint64_t from, uint64_t to, F&& keepGoing) const {
    tableRead = true;
    std::vector<unsigned char> buf;
    for (uint64_t i = from; i < to;) {
      uint64_t n = std::min(to - i, kReadWindow / kSlotSize);
      buf.resize(n * kSlotSize);
      if (!file.readAt(kTableOffset + i * kSlotSize, buf.data(), buf.size())) return false;
      for (uint64_t k = 0; k < n; ++k, ++i) {
        Slot s = i == hdr.intentSlot ? Slot{hdr.intentValue, hdr.intentHash} : slotIn(&buf[k * kSlotSize]);
        if (!keepGoing(i, s)) return true;
      }
    }
    return true;
  }

  static constexpr uint64_t kFirstRecordRead = 512;
  // One record read whole; false when it cannot be read or its head is broken.
  bool readRecord(uint64_t off, Record& r) const {
    if (off < hdr.logStart() || off >= hdr.logEnd || hdr.logEnd - off < LibRecord::kHeadSize) return false;
    // Most records fit in the first read; a longer one is read on.
    const uint64_t first = std::min<uint64_t>(hdr.logEnd - off, kFirstRecordRead);
    r.bytes.resize(first);
    if (!file.readAt(off, r.bytes.data(), first)) return false;
    uint64_t length = le::load32(r.bytes.data() + 4);
    if (length < LibRecord::kHeadSize || length > hdr.logEnd - off) return false;
    r.bytes.resize(length);
    if (length > first && !file.readAt(off + first, r.bytes.data() + first, length - first)) return false;
    auto h = LibRecord::parse(r.bytes.data(), length);
    if (!h) return false;
    r.head = *h;
    return true;
  }

  // Finds the name's slot; the record found is left in *found.
  Probe probe(std::string_view name, uint32_t hash, Record* found = nullptr) const {
    // A writer holds the lock: nothing but its own commits changes the table,
    // so the last lookup stays good until the next one (open-to-read, then delete).
    const bool memo = mode == Mode::Write && !found;
    if (memo && lastProbe.valid && lastProbe.sequence == hdr.sequence && lastProbe.name == name) return lastProbe.p;
    Probe p = lookUp(name, hash, found);
    if (memo && p.ok) lastProbe = {true, hdr.sequence, std::string(name), p};
    return p;
  }
  Probe lookUp(std::string_view name, uint32_t hash, Record* found) const {
    tableRead = true;
    Probe p;
    uint64_t mask = hdr.capacity - 1, i = hash & mask;
    std::optional<uint64_t> tomb;
    Record rec;
    // The slots are read a few at a time: most names are found within them.
    constexpr uint64_t kWindow = 8;
    unsigned char window[kWindow * kSlotSize];
    uint64_t windowStart = 0, windowSlots = 0;
    for (uint64_t n = 0; n < hdr.capacity; ++n, i = (i + 1) & mask) {
      if (i < windowStart || i >= windowStart + windowSlots) {
        windowStart = i;
        windowSlots = std::min(kWindow, hdr.capacity - i);
        if (!file.readAt(kTableOffset + i * kSlotSize, window, windowSlots * kSlotSize)) return p;
      }
      Slot s =
          i == hdr.intentSlot ? Slot{hdr.intentValue, hdr.intentHash} : slotIn(window + (i - windowStart) * kSlotSize);
      if (s.value == kSlotEmpty) {
        p.ok = true;
        p.slot = tomb.value_or(i);
        p.reusesTombstone = tomb.has_value();
        return p;
      }
      if (s.value == kSlotDeleted) {
        if (!tomb) tomb = i;
        continue;
      }
      if (s.hash != hash) continue;
      if (!readRecord(s.value, rec)) return p;
      if (LibName::same(rec.head.name, name)) {
        p.ok = p.found = true;
        p.slot = i;
        p.offset = s.value;
        p.length = rec.head.length;
        const uint64_t next = (i + 1) & mask;
        if (next >= windowStart && next < windowStart + windowSlots && next != hdr.intentSlot)
          p.nextFree = slotIn(window + (next - windowStart) * kSlotSize).value == kSlotEmpty;
        if (found) *found = std::move(rec);  // the views move with the buffer
        return p;
      }
    }
    return p;  // no free slot: the table does not match its header
  }

  bool writeSlot(uint64_t i, uint64_t value, uint32_t hash) {
    unsigned char buf[kSlotSize] = {};
    le::store64(buf, value);
    le::store32(buf + 8, hash);
    if (!file.writeAt(kTableOffset + i * kSlotSize, buf, kSlotSize)) return breakOff("cannot write");
    return true;
  }

  // A reader's operation reads one commit: the header in effect, taken once,
  // and what it describes. Records up to its log end and the name index are
  // never changed in place, the table is: a read of the table counts only
  // when that header is still in effect after it. An operation that failed
  // while a writer committed or renamed meanwhile, or that read the table
  // across a commit, is begun again on the commit in effect then.
  template <class F>
  auto readOp(F&& f) -> decltype(f()) {
    error.clear();
    if (mode == Mode::Write) return f();
    for (int attempt = 0; attempt < kReadRetries; ++attempt) {
      backOff(attempt);
      if (!refresh()) return decltype(f())();
      tableRead = false;
      auto r = f();
      if (tableRead && !stillInEffect()) {
        plan.valid = false;  // it may hold the table of two commits
        error.clear();
        continue;
      }
      if (r || error.empty()) return r;  // done, or a clean "not there"
      uint32_t seen = hdr.sequence;
      bool moved = false;
      if (!refresh(&moved) || (!moved && hdr.sequence == seen)) return r;
    }
    fail("library keeps changing under the reader: " + path);
    return decltype(f())();
  }

  // --- writing -------------------------------------------------------------

  bool writable() {
    error.clear();
    if (mode != Mode::Write) return fail("library opened for reading: " + path);
    if (broken) return fail("an earlier write failed; reopen the library: " + path);
    return true;
  }

  // The commit point is copy A. The record and the previous slot write reach
  // the disk before the header that relies on them; copy A before copy B, so
  // one intact copy exists at every instant, and a writer stopped between the
  // two leaves copy A a commit ahead: the count at offset 16, which the
  // explorer reads by itself, is at every instant the count in effect.
  bool commit(const LibHeader& next) {
    if (!flush()) return breakOff("cannot flush");
    if (!writeHeaderCopy(kHeaderA, next) || !flush()) return breakOff("cannot write the header of");
    hdr = next;  // copy A alone already carries the new state
    if (!writeHeaderCopy(kHeaderB, next) || !flush()) return breakOff("cannot write the header of");
    return true;
  }

  bool store(std::string_view name, const std::string& record) {
    uint32_t hash = LibName::hash(name);
    Probe p = probe(name, hash);
    if (!p.ok) return fail("library is damaged (hash table): " + path);
    if (!p.found && (uint64_t(hdr.count) + hdr.tombstones + 1) * 10 > hdr.capacity * 6) {
      if (!rebuild(nullptr, uint64_t(hdr.count) + 1)) return false;
      p = probe(name, hash);
      if (!p.ok) return fail("library is damaged (hash table): " + path);
    }
    uint64_t at = hdr.logEnd;  // anything after the log end is left over from a crash
    if (!file.writeAt(at, record.data(), record.size())) return fail(sysError("cannot write " + path));
    LibHeader next = hdr;
    ++next.sequence;
    next.logEnd = at + record.size();
    if (p.found) {
      next.deadBytes += p.length;
    } else {
      ++next.count;
      if (p.reusesTombstone && next.tombstones > 0) --next.tombstones;
    }
    next.intentSlot = p.slot;
    next.intentValue = at;
    next.intentHash = hash;
    if (!commit(next) || !writeSlot(p.slot, at, hash)) return false;
    maybeCompact();
    return true;
  }

  bool erase(std::string_view name) {
    uint32_t hash = LibName::hash(name);
    Probe p = probe(name, hash);
    if (!p.ok) return fail("library is damaged (hash table): " + path);
    if (!p.found) return fail("no object named " + std::string(name) + " in " + path);
    if (hdr.count == 0) return fail("library is damaged (count): " + path);
    LibHeader next = hdr;
    ++next.sequence;
    --next.count;
    next.deadBytes += p.length;
    // Readers of the name index learn of the delete from a marker in the
    // tail, committed with the slot change (past the log end until then).
    if (hdr.indexed()) {
      std::string marker = LibRecord::buildDeleteMarker(name);
      if (marker.empty()) return fail("invalid object name");
      if (!file.writeAt(hdr.logEnd, marker.data(), marker.size())) return fail(sysError("cannot write " + path));
      next.logEnd += marker.size();
      next.deadBytes += marker.size();
    }
    // A slot followed by a free one ends no probe chain: it can become free
    // itself instead of a tombstone.
    bool free;
    if (p.nextFree) {
      free = *p.nextFree;
    } else {
      auto after = slotAt((p.slot + 1) & (hdr.capacity - 1));
      if (!after) return fail(readError());
      free = after->value == kSlotEmpty;
    }
    next.intentSlot = p.slot;
    next.intentValue = free ? kSlotEmpty : kSlotDeleted;
    next.intentHash = free ? 0 : hash;
    if (!free) ++next.tombstones;
    if (!commit(next) || !writeSlot(p.slot, next.intentValue, next.intentHash)) return false;
    maybeCompact();
    return true;
  }

  // After a completed save or delete: a failed compaction leaves the library as
  // it was, so the operation still succeeded. A long tail is rewritten too, so
  // that readers of the name index have little to merge; files without an
  // index get one at their next rewrite.
  void maybeCompact() {
    const bool tailLong =
        hdr.indexed() && hdr.logEnd - hdr.tailStart > std::max(kTailSlack, hdr.liveBytes() / kTailShare);
    if ((hdr.deadBytes > hdr.liveBytes() + kCompactSlack || tailLong) && !rebuild(nullptr, hdr.count) && !broken)
      error.clear();
  }

  struct Pending {
    std::string record;
    uint32_t hash;
  };

  // Growth and compaction: the live records (and a batch) go into a new file
  // beside the library, which is flushed and renamed over it. A crash leaves
  // either the old or the new file under the name.
  bool rebuild(const std::vector<Pending>* batch, uint64_t minCount) {
    std::unordered_set<std::string> replaced;
    if (batch && hdr.count > 0) {  // nothing to replace in an empty library
      for (const auto& b : *batch) {
        auto h = LibRecord::parse(reinterpret_cast<const unsigned char*>(b.record.data()), b.record.size());
        replaced.insert(LibName::folded(h->name));
      }
    }
    std::vector<uint64_t> offsets;
    bool readable = forEachSlot(0, hdr.capacity, [&](uint64_t, Slot s) {
      if (s.value != kSlotEmpty && s.value != kSlotDeleted) offsets.push_back(s.value);
      return true;
    });
    if (!readable) return fail(readError());
    std::sort(offsets.begin(), offsets.end());
    // The kept records are copied out: the builder needs them until it has written them.
    std::vector<Pending> kept;
    kept.reserve(offsets.size());
    LogReader log(file, hdr.logStart(), hdr.logEnd);
    for (uint64_t off : offsets) {
      auto h = log.at(off);
      if (!h || !LibRecord::crcOk(log.bytes(), *h))
        return fail("library is damaged (record at " + std::to_string(off) + "): " + path);
      if (batch && replaced.count(LibName::folded(h->name))) continue;
      kept.push_back({std::string(reinterpret_cast<const char*>(log.bytes()), h->length), LibName::hash(h->name)});
    }
    LibraryBuilder builder(type, hdr.sequence + 1);
    for (const auto& k : kept) builder.add(k.record, k.hash);
    if (batch)
      for (const auto& b : *batch) builder.add(b.record, b.hash);

    FileReplacement replacement;
    std::string why;
    if (!replacement.begin(path, &why)) return fail(why);
    // The same open file as the replacement's, so the lock it takes stays
    // with the file after the rename.
    StoreFile next(::fcntl(replacement.fd(), F_DUPFD_CLOEXEC, 0));
    // Locked before it takes the name, so that writers who open it then wait.
    std::optional<LibHeader> h;
    if (next.fd() < 0 || !next.tryLockExclusive() || !(h = builder.writeTo(next, minCount))) {
      return fail(sysError("cannot rewrite " + path));
    }
    if (!replacement.commit(&why, gSyncWrites)) {
      if (!replacement.committed()) return fail("cannot rewrite " + path + ": " + why);
    }
    file = std::move(next);  // closing the old file releases its lock
    hdr = *h;
    struct stat st;
    if (fstat(file.fd(), &st) == 0) {
      dev = st.st_dev;
      ino = st.st_ino;
    }
    if (!why.empty()) return breakOff("cannot flush the folder of");
    return true;
  }

  // --- listing order -------------------------------------------------------

  // The name order of one commit of the file. Through the index it holds only
  // what the tail changed: index positions no longer live and the tail's live
  // objects with where they go. Without a usable index, the record offsets of
  // all objects in name order.
  struct OrderPlan {
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    LibHeader hdr;
    bool indexed = false;
    uint64_t total = 0;
    uint64_t indexCount = 0;
    std::vector<uint64_t> dead;  // index positions, ascending
    struct Insert {
      uint64_t before;  // goes before index position `before`
      uint64_t offset;
      uint64_t merged;  // its position in the order
    };
    std::vector<Insert> inserts;  // in name order
    std::vector<uint64_t> offsets;
  };
  mutable OrderPlan plan;

  // One position of the order: the record and, for an index entry, its prefix.
  struct Placed {
    uint64_t offset;
    std::optional<uint64_t> prefix;
  };

  // The name of the object record at `off`, read on its own.
  std::optional<std::string> nameAt(uint64_t off) const {
    if (off < hdr.logStart() || off >= hdr.logEnd || hdr.logEnd - off < LibRecord::kHeadSize) return std::nullopt;
    unsigned char buf[kFirstRecordRead];
    const uint64_t first = std::min<uint64_t>(hdr.logEnd - off, sizeof buf);
    if (!file.readAt(off, buf, first) || le::load32(buf) != LibRecord::kMagic) return std::nullopt;
    uint64_t length = le::load32(buf + 4), nameLen = le::load16(buf + 13);
    if (buf[12] < 1 || buf[12] > 4 || length > hdr.logEnd - off || LibRecord::kHeadSize + nameLen > length)
      return std::nullopt;
    std::string name(nameLen, '\0');
    uint64_t have = std::min(nameLen, first - LibRecord::kHeadSize);
    std::memcpy(name.data(), buf + LibRecord::kHeadSize, have);
    if (have < nameLen && !file.readAt(off + LibRecord::kHeadSize + have, name.data() + have, nameLen - have))
      return std::nullopt;
    return name;
  }

  // The order from the index and the tail; false (with the reason) when they
  // do not add up to the library in effect.
  bool planFromIndex(OrderPlan& out, std::string* why) const {
    IndexReader index(file, hdr);
    if (!index.open(why)) return false;
    // The tail, front to back: the last word on each name.
    struct Latest {
      uint64_t offset;
      bool deleted;
      std::string name;
    };
    std::unordered_map<std::string, Latest> latest;
    LogReader log(file, hdr.tailStart, hdr.logEnd);
    for (uint64_t off = hdr.tailStart; off < hdr.logEnd;) {
      auto h = log.at(off, true);
      if (!h || !LibRecord::crcOk(log.bytes(), *h) || (!h->deleted && !kindFits(type, h->kind)))
        return *why = "the record at " + std::to_string(off) + " after it is damaged", false;
      latest[LibName::folded(h->name)] = {off, h->deleted, std::string(h->name)};
      off += h->length;
    }
    std::vector<const Latest*> tail;
    tail.reserve(latest.size());
    for (const auto& [folded, l] : latest) tail.push_back(&l);
    std::sort(tail.begin(), tail.end(),
              [](const Latest* a, const Latest* b) { return LibName::compare(a->name, b->name) < 0; });
    // Each tail name's place in the index: a binary search on the prefixes,
    // reading names only where they tie.
    const uint64_t n = index.count();
    bool ok = true;
    auto entryBelow = [&](uint64_t j, const std::string& name, uint64_t prefix, bool* same) {
      auto e = index.entry(j);
      if (!e) return ok = false;
      *same = false;
      if (e->prefix != prefix) return e->prefix < prefix;
      auto stored = nameAt(e->offset);
      if (!stored || LibName::sortPrefix(*stored) != e->prefix) return ok = false;
      int c = LibName::compareFolded(*stored, name);
      *same = c == 0;
      return c < 0;
    };
    out = OrderPlan{};
    out.indexed = true;
    out.indexCount = n;
    for (const Latest* t : tail) {
      const uint64_t prefix = LibName::sortPrefix(t->name);
      uint64_t lo = 0, hi = n;
      bool same = false;
      while (lo < hi && ok) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (entryBelow(mid, t->name, prefix, &same))
          lo = mid + 1;
        else
          hi = mid;
      }
      same = false;
      if (ok && lo < n) entryBelow(lo, t->name, prefix, &same);
      if (!ok) return *why = "an entry is damaged or points at no record", false;
      if (same) out.dead.push_back(lo);
      if (!t->deleted) out.inserts.push_back({lo, t->offset, 0});
    }
    std::sort(out.dead.begin(), out.dead.end());
    for (size_t k = 0; k < out.inserts.size(); ++k) {
      auto& ins = out.inserts[k];
      uint64_t deadBefore = uint64_t(std::lower_bound(out.dead.begin(), out.dead.end(), ins.before) - out.dead.begin());
      ins.merged = ins.before - deadBefore + k;
    }
    out.total = n - out.dead.size() + out.inserts.size();
    if (out.total != hdr.count)
      return *why = "it holds " + std::to_string(out.total) + " objects, the library " + std::to_string(hdr.count),
             false;
    return true;
  }

  // The order from a pass over the table (files without a usable index).
  // `entries` (when given) gets the listing itself, read on the way.
  bool planFromTable(OrderPlan& out, std::vector<LibEntryInfo>* entries) const {
    struct Live {
      uint64_t offset;
      uint32_t hash;
    };
    std::vector<Live> live;
    live.reserve(hdr.count);  // count < capacity, and the table lies inside the file
    bool more = false;
    bool readable = forEachSlot(0, hdr.capacity, [&](uint64_t, Slot s) {
      if (s.value == kSlotEmpty || s.value == kSlotDeleted) return true;
      if (live.size() == hdr.count) return !(more = true);
      live.push_back({s.value, s.hash});
      return true;
    });
    if (!readable) return fail(readError());
    if (more) return fail("library holds more objects than its count: " + path);
    if (live.size() != hdr.count) return fail("library holds fewer objects than its count: " + path);

    // The heads front to back in the file; small keys (16 folded bytes) are
    // sorted, full names compared only when they tie.
    auto byOffset = [](const Live& a, const Live& b) { return a.offset < b.offset; };
    if (!std::is_sorted(live.begin(), live.end(), byOffset)) std::sort(live.begin(), live.end(), byOffset);
    LogReader log(file, hdr.logStart(), hdr.logEnd);
    struct Key {
      uint64_t k0, k1;
      uint32_t index;
    };
    std::vector<Key> order;
    order.reserve(live.size());
    std::vector<LibEntryInfo> found;
    found.reserve(live.size());
    for (size_t i = 0; i < live.size(); ++i) {
      auto h = log.headAt(live[i].offset);
      if (!h || !kindFits(type, h->kind) || LibName::hash(h->name) != live[i].hash)
        return fail("library is damaged (record at " + std::to_string(live[i].offset) + "): " + path);
      order.push_back({LibName::sortPrefix(h->name), LibName::sortPrefix(h->name, 8), uint32_t(i)});
      found.push_back({std::string(h->name), entries ? std::string(h->description) : std::string(), h->kind});
    }
    std::sort(order.begin(), order.end(), [&](const Key& a, const Key& b) {
      if (a.k0 != b.k0) return a.k0 < b.k0;
      if (a.k1 != b.k1) return a.k1 < b.k1;
      return LibName::compare(found[a.index].name, found[b.index].name) < 0;
    });
    out = OrderPlan{};
    out.total = live.size();
    out.offsets.reserve(live.size());
    for (const Key& k : order) out.offsets.push_back(live[k.index].offset);
    if (entries) {
      entries->clear();
      entries->reserve(found.size());
      for (const Key& k : order) entries->push_back(std::move(found[k.index]));
    }
    return true;
  }

  bool planCurrent() const { return plan.valid && plan.hdr == hdr && plan.dev == dev && plan.ino == ino; }
  void stamp(OrderPlan& p) const {
    p.valid = true;
    p.hdr = hdr;
    p.dev = dev;
    p.ino = ino;
  }
  // The plan of the commit in effect, built when it is not yet. `entries`:
  // filled when the plan was built from the table (the whole listing then).
  bool ensurePlan(std::vector<LibEntryInfo>* entries, bool* listed) const {
    *listed = false;
    if (planCurrent()) return true;
    std::string why;
    if (hdr.indexed() && planFromIndex(plan, &why)) return stamp(plan), true;
    return usePlanFromTable(entries, listed);
  }
  bool usePlanFromTable(std::vector<LibEntryInfo>* entries, bool* listed) const {
    plan.valid = false;
    if (!planFromTable(plan, entries)) return false;
    if (!tableSettled()) return fail("the table changed while it was read: " + path);
    *listed = entries != nullptr;
    stamp(plan);
    return true;
  }

  // Positions first..first+n-1 of the plan's order.
  bool placeRange(const OrderPlan& p, uint64_t first, uint64_t n, std::vector<Placed>& out) const {
    out.clear();
    if (first >= p.total || n == 0) return true;
    const uint64_t last = first + std::min(n, p.total - first);  // one past
    if (!p.indexed) {
      for (uint64_t i = first; i < last; ++i) out.push_back({p.offsets[i], std::nullopt});
      return true;
    }
    // Inserts placed before `first`, then the index position of the first
    // index entry at or after it.
    size_t k = size_t(std::lower_bound(p.inserts.begin(), p.inserts.end(), first,
                                       [](const OrderPlan::Insert& a, uint64_t m) { return a.merged < m; }) -
                      p.inserts.begin());
    uint64_t j = first - k;  // live index entries before it
    for (uint64_t d : p.dead) {
      if (d > j) break;
      ++j;
    }
    // The index entries of the range, in one read.
    std::vector<std::pair<bool, uint64_t>> items;  // (insert, k) or (index, j)
    uint64_t jFrom = j, jTo = j;
    auto deadAt = [&](uint64_t pos) { return std::binary_search(p.dead.begin(), p.dead.end(), pos); };
    while (items.size() < last - first) {
      if (k < p.inserts.size() && p.inserts[k].before <= j) {
        items.push_back({true, k++});
      } else if (j < p.indexCount) {
        if (!deadAt(j)) items.push_back({false, j});
        jTo = ++j;
      } else {
        return false;
      }
    }
    IndexReader index(file, hdr);
    std::string why;
    std::vector<OrderRecord::Entry> entries;
    if (jTo > jFrom && (!index.open(&why) || !index.read(jFrom, jTo, entries))) return false;
    for (const auto& [isInsert, i] : items) {
      if (isInsert)
        out.push_back({p.inserts[i].offset, std::nullopt});
      else
        out.push_back({entries[i - jFrom].offset, entries[i - jFrom].prefix});
    }
    return true;
  }

  // The heads of the placed records, read in file order. False when one does
  // not fit what placed it.
  bool readPlaced(const std::vector<Placed>& placed, std::vector<LibEntryInfo>& out) const {
    std::vector<uint32_t> byOffset(placed.size());
    for (uint32_t i = 0; i < byOffset.size(); ++i) byOffset[i] = i;
    std::sort(byOffset.begin(), byOffset.end(),
              [&](uint32_t a, uint32_t b) { return placed[a].offset < placed[b].offset; });
    out.assign(placed.size(), {});
    LogReader log(file, hdr.logStart(), hdr.logEnd, placed.size() > 1000 ? kReadWindow : kRangeWindow);
    for (uint32_t i : byOffset) {
      auto h = log.headAt(placed[i].offset);
      if (!h || !kindFits(type, h->kind)) return false;
      if (placed[i].prefix && LibName::sortPrefix(h->name) != *placed[i].prefix) return false;
      out[i] = {std::string(h->name), std::string(h->description), h->kind};
    }
    return true;
  }

  std::optional<std::vector<LibEntryInfo>> range(uint64_t first, uint64_t n, bool whole) const {
    std::vector<LibEntryInfo> out;
    bool listed = false;
    if (!ensurePlan(whole ? &out : nullptr, &listed)) return std::nullopt;
    if (listed) return out;
    std::vector<Placed> placed;
    if (placeRange(plan, first, n, placed) && readPlaced(placed, out)) return out;
    if (!plan.indexed) {
      fail("library is damaged (record heads): " + path);
      return std::nullopt;
    }
    // The index does not fit the records: the order from the table instead.
    if (!usePlanFromTable(whole ? &out : nullptr, &listed)) return std::nullopt;
    if (listed) return out;
    if (!placeRange(plan, first, n, placed) || !readPlaced(placed, out)) {
      fail("library is damaged (record heads): " + path);
      return std::nullopt;
    }
    return out;
  }

  // The index checked against the table: intact, every entry on a record of
  // its prefix, and the merged order the order of the live objects.
  std::string verifyIndex() {
    std::string why;
    IndexReader index(file, hdr);
    if (!index.open(&why)) return "name index: " + why;
    std::vector<OrderRecord::Entry> all;
    if (!index.read(0, index.count(), all)) return "name index: a block is damaged or unreadable";
    LogReader log(file, hdr.logStart(), hdr.logEnd);
    std::vector<uint32_t> byOffset(all.size());
    for (uint32_t i = 0; i < byOffset.size(); ++i) byOffset[i] = i;
    std::sort(byOffset.begin(), byOffset.end(), [&](uint32_t a, uint32_t b) { return all[a].offset < all[b].offset; });
    for (uint32_t i : byOffset) {
      auto h = log.headAt(all[i].offset);
      if (!h || LibName::sortPrefix(h->name) != all[i].prefix)
        return "name index: entry " + std::to_string(i) + " points at no record of its name";
    }
    OrderPlan merged, full;
    if (!planFromIndex(merged, &why)) return "name index: " + why;
    if (!planFromTable(full, nullptr)) return error;
    std::vector<Placed> placed;
    if (!placeRange(merged, 0, merged.total, placed)) return "name index: cannot be read";
    for (size_t i = 0; i < placed.size(); ++i)
      if (placed[i].offset != full.offsets[i])
        return "name index: position " + std::to_string(i) + " does not hold the object the table has there";
    return {};
  }

  // --- verification ----------------------------------------------------------

  std::string verify() {
    std::vector<std::string> problems;
    auto report = [&](std::string s) {
      if (problems.size() < 10) problems.push_back(std::move(s));
    };
    // The copies the check was opened with: one commit, the one it checks.
    Copies c = readCopies(file.size(), seenValid ? seenHeaders : nullptr);
    if (!c.a) report("header copy A is damaged (copy B is in effect; opening for write repairs it)");
    if (!c.b) report("header copy B is damaged");
    // A writer stopped between the copies leaves copy A a commit ahead (copy
    // B, from writers that wrote it first).
    if (c.a && c.b && !(*c.a == *c.b) && c.a->sequence != c.b->sequence + 1 && c.b->sequence != c.a->sequence + 1)
      report("header copies disagree");
    unsigned char raw[4];
    if (seenValid) std::memcpy(raw, seenHeaders + 16, sizeof raw);
    if (!seenValid && !file.readAt(16, raw, sizeof raw)) {
      report(readError());
    } else if (le::load32(raw) != hdr.count) {
      report("the count at offset 16 is " + std::to_string(le::load32(raw)) + ", the library holds " +
             std::to_string(hdr.count) + " objects (opening for write repairs it)");
    }

    uint64_t mask = hdr.capacity - 1, live = 0, tombs = 0, liveBytes = 0;
    std::optional<uint64_t> anyFree;
    bool readable = forEachSlot(0, hdr.capacity, [&](uint64_t i, Slot s) {
      if (s.value == kSlotEmpty) anyFree = i;
      return !anyFree;
    });
    if (!readable) return readError();
    if (!anyFree) report("hash table has no free slot");
    // Walk the table once starting after a free slot, tracking where the
    // current run of used slots began: a record is found by lookup only when
    // its home slot lies inside its run.
    struct Used {
      uint64_t offset;
      uint64_t slot;
      uint32_t hash;
      bool reachable;
    };
    std::vector<Used> used;
    uint64_t start = anyFree.value_or(0), runStart = (start + 1) & mask;
    auto walk = [&](uint64_t i, Slot s) {
      if (s.value == kSlotEmpty) {
        runStart = (i + 1) & mask;
        return true;
      }
      if (s.value == kSlotDeleted) {
        ++tombs;
        return true;
      }
      ++live;
      used.push_back({s.value, i, s.hash, ((i - (s.hash & mask)) & mask) <= ((i - runStart) & mask)});
      return true;
    };
    if (anyFree && (!forEachSlot(start + 1, hdr.capacity, walk) || !forEachSlot(0, start + 1, walk)))
      return readError();

    // The records, front to back.
    std::sort(used.begin(), used.end(), [](const Used& a, const Used& b) { return a.offset < b.offset; });
    std::unordered_set<std::string> names;
    LogReader log(file, hdr.logStart(), hdr.logEnd);
    for (const Used& u : used) {
      auto h = log.at(u.offset);
      std::string where = "slot " + std::to_string(u.slot);
      if (!h) {
        report(where + " points outside the record log or at a broken record head");
        continue;
      }
      liveBytes += h->length;
      std::string obj = "object " + std::string(h->name);
      if (!kindFits(type, h->kind)) report(obj + " has a kind that does not belong in " + typeName(uint32_t(type)));
      if (LibName::hash(h->name) != u.hash) report(where + " holds the wrong hash for " + obj);
      if (!u.reachable) report(obj + " cannot be reached by lookup");
      if (!LibRecord::crcOk(log.bytes(), *h))
        report(obj + " fails its checksum");
      else if (!decodeObject(h->kind, h->name, h->description, h->body))
        report(obj + " cannot be decoded");
      if (!names.insert(LibName::folded(h->name)).second) report("duplicate name " + std::string(h->name));
    }
    if (live != hdr.count)
      report("object count " + std::to_string(hdr.count) + " does not match the " + std::to_string(live) +
             " objects in the table");
    if (tombs != hdr.tombstones) report("deleted-slot count does not match the table");
    if (problems.empty() && liveBytes + hdr.deadBytes != hdr.logEnd - hdr.logStart())
      report("dead-byte total does not match the record log");
    if (problems.empty() && hdr.indexed()) {
      std::string index = verifyIndex();
      if (!index.empty()) report(index);
    }
    std::string out;
    for (const auto& p : problems) out += (out.empty() ? "" : "; ") + p;
    return out;
  }

  static std::unique_ptr<Impl> open(const std::string& path, std::optional<LibType> want, Mode mode,
                                    std::string* error);
};

std::unique_ptr<LibraryFile::Impl> LibraryFile::Impl::open(const std::string& path, std::optional<LibType> want,
                                                           Mode mode, std::string* error) {
  auto m = std::make_unique<Impl>();
  m->path = path;
  m->mode = mode;
  // A writer may find the name taken over by a rewritten file between its
  // open and its lock; it then opens the new file, within the same deadline.
  const auto deadline = StoreFile::Clock::now() + kLockTimeout;
  while (true) {
    struct stat st, named;
    bool notRegular = false;
    int fd = StoreFile::openRegular(path, mode == Mode::Write ? O_RDWR : O_RDONLY, &notRegular, &st);
    if (fd < 0 && notRegular) return *error = "not a library file: " + path, nullptr;
    bool late = StoreFile::Clock::now() >= deadline;
    if (fd < 0 && errno == ENOENT && mode == Mode::Write && want) {
      if (late) return *error = "library keeps changing under the writer: " + path, nullptr;
      if (!createEmpty(path, *want, error)) return nullptr;
      continue;
    }
    if (fd < 0) return *error = sysError("cannot open " + path), nullptr;
    StoreFile f(fd);
    if (mode == Mode::Write) {
      StoreFile::Lock lock = f.lockExclusive(deadline);
      if (lock == StoreFile::Lock::TimedOut) return *error = "library is locked by another writer: " + path, nullptr;
      if (lock == StoreFile::Lock::Failed) return *error = sysError("cannot lock " + path), nullptr;
      if (stat(path.c_str(), &named) != 0 || named.st_ino != st.st_ino || named.st_dev != st.st_dev) {
        if (StoreFile::Clock::now() >= deadline)
          return *error = "library keeps changing under the writer: " + path, nullptr;
        continue;
      }
    }
    m->file = std::move(f);
    m->dev = st.st_dev;
    m->ino = st.st_ino;
    break;
  }
  if (mode == Mode::Write) removeStaleTemporaries(path);  // of writers killed before
  Impl::Copies copies;  // the file was opened by its name just now: no rename to follow
  if (!m->takeHeaders(copies)) return *error = m->error, nullptr;
  if (want && m->hdr.type != uint32_t(*want))
    return *error = path + " is " + typeName(m->hdr.type) + ", not " + typeName(uint32_t(*want)), nullptr;
  m->type = LibType(m->hdr.type);
  if (mode == Mode::Write && !m->repair(copies)) return *error = m->error, nullptr;
  return m;
}

// --- LibraryFile --------------------------------------------------------------

LibraryFile::LibraryFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LibraryFile::~LibraryFile() = default;

std::unique_ptr<LibraryFile> LibraryFile::open(const std::string& path, LibType type, Mode mode, std::string* error) {
  std::string why;
  auto impl = Impl::open(path, type, mode, &why);
  if (!impl) {
    if (error) *error = why;
    return nullptr;
  }
  return std::unique_ptr<LibraryFile>(new LibraryFile(std::move(impl)));
}

const std::string& LibraryFile::path() const { return impl_->path; }
LibType LibraryFile::type() const { return impl_->type; }
const std::string& LibraryFile::lastError() const { return impl_->error; }
void LibraryFile::setSyncWrites(bool on) { gSyncWrites = on; }
bool LibraryFile::syncWrites() { return gSyncWrites; }

uint32_t LibraryFile::count() const {
  // Keeps the last count when the file cannot be read.
  if (impl_->mode == Mode::Read) impl_->refresh();
  return impl_->hdr.count;
}

bool LibraryFile::reuse() {
  Impl& m = *impl_;
  struct stat named;
  m.error.clear();
  if (m.mode != Mode::Read || stat(m.path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
  // Its headers are checked again, as an open checks them.
  return m.refresh(nullptr, &named) && m.hdr.type == uint32_t(m.type);
}

bool LibraryFile::contains(std::string_view name) const {
  Impl& m = *impl_;
  return m.readOp([&] {
    Impl::Probe p = m.probe(name, LibName::hash(name));
    if (!p.ok) m.fail("library is damaged (hash table): " + m.path);
    return p.found;
  });
}

std::optional<LibObject> LibraryFile::load(std::string_view name, bool* present) const {
  Impl& m = *impl_;
  bool found = false;
  auto obj = m.readOp([&]() -> std::optional<LibObject> {
    Impl::Record r;
    Impl::Probe p = m.probe(name, LibName::hash(name), &r);
    if (!m.tableSettled()) return m.fail("the table changed while it was read: " + m.path), std::nullopt;
    found = p.found;
    if (!p.ok) return m.fail("library is damaged (hash table): " + m.path), std::nullopt;
    if (!p.found) return std::nullopt;  // a clean miss: no retry
    const LibRecord::Head& h = r.head;
    if (!LibRecord::crcOk(r.bytes.data(), h))
      return m.fail("object " + std::string(name) + " is damaged (checksum) in " + m.path), std::nullopt;
    auto obj = decodeObject(h.kind, h.name, h.description, h.body);
    if (!obj) m.fail("object " + std::string(name) + " cannot be decoded in " + m.path);
    return obj;
  });
  if (!obj && !found && m.error.empty()) m.fail("no object named " + std::string(name) + " in " + m.path);
  if (present) *present = found;
  return obj;
}

bool LibraryFile::save(std::string_view name, const LibObject& obj) {
  Impl& m = *impl_;
  if (!m.writable()) return false;
  if (!LibName::valid(name)) return m.fail("invalid object name");
  if (!kindFits(m.type, kindOf(obj)))
    return m.fail("object " + std::string(name) + " does not belong in " + typeName(uint32_t(m.type)));
  if (!ObjectCodec::storable(obj)) return m.fail("object " + std::string(name) + " holds an unknown item type");
  std::string record = LibRecord::build(name, descriptionOf(obj), kindOf(obj), encodeObjectBody(obj));
  if (record.empty()) return m.fail("object " + std::string(name) + " is too large");
  return m.store(name, record);
}

bool LibraryFile::saveMany(const std::vector<LibObject>& objects) {
  Impl& m = *impl_;
  if (!m.writable()) return false;
  for (const auto& obj : objects) {
    const std::string& name = nameOf(obj);
    if (!LibName::valid(name)) return m.fail("invalid object name");
    if (!kindFits(m.type, kindOf(obj)) || !ObjectCodec::storable(obj))
      return m.fail("object " + name + " cannot be stored in " + m.path);
  }
  // Rewriting the library costs less than saving a sixty-fourth of it one by
  // one (each save waits for the disk three times); small batches go one by
  // one, except into an empty library, which is written whole in one pass.
  if (objects.empty()) return true;
  if (m.hdr.count > 0 && (objects.size() < 64 || objects.size() * 64 < m.hdr.count)) {
    for (const auto& obj : objects)
      if (!save(nameOf(obj), obj)) return false;
    return true;
  }
  std::vector<Impl::Pending> batch;
  std::unordered_map<std::string, size_t> index;  // folded name -> position in batch
  index.reserve(objects.size());
  batch.reserve(objects.size());
  for (const auto& obj : objects) {
    const std::string& name = nameOf(obj);
    std::string record = LibRecord::build(name, descriptionOf(obj), kindOf(obj), encodeObjectBody(obj));
    if (record.empty()) return m.fail("object " + name + " is too large");
    auto [it, fresh] = index.emplace(LibName::folded(name), batch.size());
    if (fresh)
      batch.push_back({std::move(record), LibName::hash(name)});
    else
      batch[it->second].record = std::move(record);
  }
  return m.rebuild(&batch, 0);
}

bool LibraryFile::remove(std::string_view name) {
  Impl& m = *impl_;
  return m.writable() && m.erase(name);
}

std::optional<std::vector<LibEntryInfo>> LibraryFile::list() const {
  Impl& m = *impl_;
  return m.readOp([&] { return m.range(0, UINT64_MAX, true); });
}

std::optional<std::vector<LibEntryInfo>> LibraryFile::listRange(uint64_t first, uint64_t n, uint32_t* sequence) const {
  Impl& m = *impl_;
  auto out = m.readOp([&] { return m.range(first, n, false); });
  if (out && sequence) *sequence = m.hdr.sequence;
  return out;
}

std::string LibraryFile::check(const std::string& path) {
  // A fault counts only when it was seen on one commit: the header the check
  // opened with still in effect in its file after it. A commit landing
  // during the check (the table changes in place) makes it check again.
  std::string problems;
  for (int attempt = 0; attempt < kReadRetries; ++attempt) {
    backOff(attempt);
    std::string why;
    auto m = Impl::open(path, std::nullopt, Mode::Read, &why);
    if (!m) return why;
    problems = m->verify();
    if (problems.empty() || m->stillInEffect()) return problems;
  }
  return "library keeps changing under the check; last seen: " + problems;
}

}  // namespace kov::kernel
