#include "kernel/LibraryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "kernel/store/Endian.h"
#include "kernel/store/LibHeader.h"
#include "kernel/store/LibName.h"
#include "kernel/store/LibRecord.h"
#include "kernel/store/LibraryBuilder.h"
#include "kernel/store/MappedFile.h"
#include "kernel/store/ObjectCodec.h"
#include "kernel/store/ReplaceFile.h"

namespace kov::kernel {

using namespace libfmt;

namespace {

constexpr int kLockTimeoutMs = 10000;
constexpr uint64_t kCompactSlack = uint64_t(1) << 20;  // dead bytes tolerated beyond the live bytes
constexpr int kReadRetries = 8;
std::atomic<bool> gSyncWrites{true};

bool kindFits(LibType type, ObjectKind kind) { return (type == LibType::Element) == (kind == ObjectKind::Element); }

const char* typeName(uint32_t type) {
  return type == uint32_t(LibType::Element) ? "an element library" : "a symbol library";
}

// The flushes of new files and folders, skipped when writes are not synced.
bool syncNewFile(MappedFile& f) { return !gSyncWrites || f.syncAll(); }
bool syncFolder(const std::string& path) { return !gSyncWrites || MappedFile::syncFolderOf(path); }

std::string sysError(const std::string& what) { return what + ": " + std::strerror(errno); }

// A new library appears under its name complete or not at all: it is written to
// a private temporary and then moved into place without replacing a library that
// another process created meanwhile.
bool createEmpty(const std::string& path, LibType type, std::string* error) {
  static std::atomic<unsigned> serial{0};
  std::string tmp = path + ".kovnew." + std::to_string(getpid()) + "." + std::to_string(serial++);
  int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return *error = sysError("cannot create " + tmp), false;
  MappedFile f(fd);
  if (!LibraryBuilder(type, 1).writeTo(f) || !syncNewFile(f)) {
    *error = sysError("cannot write " + tmp);
    unlink(tmp.c_str());
    return false;
  }
  f.close();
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
  MappedFile file;
  LibHeader hdr;        // the header in effect
  bool broken = false;  // a write failed halfway: no further writes through this object
  dev_t dev = 0;        // identity of the open file, to notice a replaced one
  ino_t ino = 0;
  std::string error;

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
  };
  struct Copies {
    std::optional<LibHeader> a, b;  // decoded and consistent with the file
    bool magicA = false, magicB = false;
  };

  bool fail(std::string why) {
    error = std::move(why);
    return false;
  }
  bool breakOff(const std::string& what) {
    broken = true;
    return fail(sysError(what + " " + path));
  }

  // --- headers -------------------------------------------------------------

  Copies readCopies() {
    Copies c;
    if (!file.mapUpTo(kTableOffset)) return c;
    unsigned char raw[2][kHeaderSize];
    std::memcpy(raw[0], file.data() + kHeaderA, kHeaderSize);  // copied first: a writer may be changing them
    std::memcpy(raw[1], file.data() + kHeaderB, kHeaderSize);
    c.magicA = LibHeader::hasMagic(raw[0]);
    c.magicB = LibHeader::hasMagic(raw[1]);
    auto a = LibHeader::decode(raw[0]), b = LibHeader::decode(raw[1]);
    uint64_t want = std::max(a ? a->logEnd : 0, b ? b->logEnd : 0);
    if (want > file.mapped()) file.mapUpTo(want);  // the log grew since the last mapping
    if (a && a->consistent(file.mapped())) c.a = a;
    if (b && b->consistent(file.mapped())) c.b = b;
    return c;
  }

  static const LibHeader* chosen(const Copies& c) {
    if (c.a && c.b) return c.b->newerThan(*c.a) ? &*c.b : &*c.a;
    return c.a ? &*c.a : (c.b ? &*c.b : nullptr);
  }

  // Readers: growth and compaction put a new file under the name; a reader
  // that stays open follows it instead of reading the replaced file.
  bool followRename() {
    struct stat named, st;
    if (mode != Mode::Read || stat(path.c_str(), &named) != 0) return false;
    if (named.st_ino == ino && named.st_dev == dev) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    MappedFile f(fd);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    file = std::move(f);
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
  }

  // Takes the valid copy with the higher sequence. Readers call this before
  // every operation so that they follow a writer working on the same file.
  bool refresh(bool* moved = nullptr) {
    bool m = followRename();
    if (moved) *moved = m;
    if (file.mapped() < kTableOffset) {  // only before the first mapping: the file never shrinks
      auto sz = file.size();
      if (!sz) return fail(sysError("cannot read " + path));
      if (*sz < kTableOffset) return fail("not a library file (too short): " + path);
    }
    Copies c = readCopies();
    const LibHeader* h = chosen(c);
    if (!h) {
      if (!c.magicA && !c.magicB) return fail("not a library file: " + path);
      return fail("both header copies are damaged: " + path);
    }
    hdr = *h;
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
  bool repair() {
    Copies c = readCopies();
    bool fixB = !c.b || !(*c.b == hdr), fixA = !c.a || !(*c.a == hdr);
    if (fixB && !writeHeaderCopy(kHeaderB, hdr)) return breakOff("cannot write");
    if (fixA && !writeHeaderCopy(kHeaderA, hdr)) return breakOff("cannot write");
    if (hdr.intentSlot != LibHeader::kNoIntent) {
      Slot s = tableSlot(hdr.intentSlot);
      if (s.value != hdr.intentValue || s.hash != hdr.intentHash)
        if (!writeSlot(hdr.intentSlot, hdr.intentValue, hdr.intentHash)) return false;
    }
    if ((fixA || fixB) && !flush()) return breakOff("cannot flush");
    return true;
  }

  // --- table and records ---------------------------------------------------

  Slot tableSlot(uint64_t i) const {
    const unsigned char* p = file.data() + kTableOffset + i * kSlotSize;
    return {le::load64(p), le::load32(p + 8)};
  }
  // The table as of the header in effect: the last commit's slot change applies
  // even when the crash came before it was written.
  Slot slotAt(uint64_t i) const {
    if (i == hdr.intentSlot) return {hdr.intentValue, hdr.intentHash};
    return tableSlot(i);
  }

  std::optional<LibRecord::Head> head(uint64_t off) const {
    uint64_t end = std::min(hdr.logEnd, file.mapped());  // the mapping is kept up to the log end; never read past it
    if (off < hdr.logStart() || off >= end) return std::nullopt;
    return LibRecord::parse(file.data() + off, end - off);
  }

  Probe probe(std::string_view name, uint32_t hash) const {
    Probe p;
    uint64_t mask = hdr.capacity - 1, i = hash & mask;
    std::optional<uint64_t> tomb;
    for (uint64_t n = 0; n < hdr.capacity; ++n, i = (i + 1) & mask) {
      Slot s = slotAt(i);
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
      auto h = head(s.value);
      if (!h) return p;
      if (LibName::same(h->name, name)) {
        p.ok = p.found = true;
        p.slot = i;
        p.offset = s.value;
        p.length = h->length;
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

  // Readers retry an operation that failed while a writer committed meanwhile.
  template <class F>
  auto readOp(F&& f) -> decltype(f()) {
    error.clear();
    if (mode == Mode::Write) {
      if (!file.mapUpTo(hdr.logEnd)) return fail(sysError("cannot map " + path)), decltype(f())();
      return f();
    }
    for (int attempt = 0; attempt < kReadRetries; ++attempt) {
      if (!refresh()) return decltype(f())();
      auto r = f();
      if (r) return r;
      uint32_t seen = hdr.sequence;
      bool moved = false;
      if (!refresh(&moved) || (!moved && hdr.sequence == seen)) return r;
    }
    return decltype(f())();
  }

  // --- writing -------------------------------------------------------------

  bool writable() {
    error.clear();
    if (mode != Mode::Write) return fail("library opened for reading: " + path);
    if (broken) return fail("an earlier write failed; reopen the library: " + path);
    if (!file.mapUpTo(hdr.logEnd)) return breakOff("cannot map");
    return true;
  }

  // The commit point. The record and the previous slot write reach the disk
  // before the header that relies on them; copy B before copy A, so one intact
  // copy exists at every instant.
  bool commit(const LibHeader& next) {
    if (!flush()) return breakOff("cannot flush");
    if (!writeHeaderCopy(kHeaderB, next) || !flush()) return breakOff("cannot write the header of");
    hdr = next;  // copy B alone already carries the new state
    if (!writeHeaderCopy(kHeaderA, next) || !flush()) return breakOff("cannot write the header of");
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
    // A slot followed by a free one ends no probe chain: it can become free
    // itself instead of a tombstone.
    bool free = slotAt((p.slot + 1) & (hdr.capacity - 1)).value == kSlotEmpty;
    next.intentSlot = p.slot;
    next.intentValue = free ? kSlotEmpty : kSlotDeleted;
    next.intentHash = free ? 0 : hash;
    if (!free) ++next.tombstones;
    if (!commit(next) || !writeSlot(p.slot, next.intentValue, next.intentHash)) return false;
    maybeCompact();
    return true;
  }

  // After a completed save or delete: a failed compaction leaves the library as
  // it was, so the operation still succeeded.
  void maybeCompact() {
    if (hdr.deadBytes > hdr.liveBytes() + kCompactSlack && !rebuild(nullptr, hdr.count) && !broken) error.clear();
  }

  struct Pending {
    std::string record;
    uint32_t hash;
  };

  // Growth and compaction: the live records (and a batch) go into a new file
  // beside the library, which is flushed and renamed over it. A crash leaves
  // either the old or the new file under the name.
  bool rebuild(const std::vector<Pending>* batch, uint64_t minCount) {
    if (!file.mapUpTo(hdr.logEnd)) return breakOff("cannot map");
    std::unordered_set<std::string> replaced;
    if (batch) {
      for (const auto& b : *batch) {
        auto h = LibRecord::parse(reinterpret_cast<const unsigned char*>(b.record.data()), b.record.size());
        replaced.insert(LibName::folded(h->name));
      }
    }
    LibraryBuilder builder(type, hdr.sequence + 1);
    for (uint64_t i = 0; i < hdr.capacity; ++i) {
      Slot s = slotAt(i);
      if (s.value == kSlotEmpty || s.value == kSlotDeleted) continue;
      auto h = head(s.value);
      if (!h || !LibRecord::crcOk(file.data() + s.value, *h))
        return fail("library is damaged (record at " + std::to_string(s.value) + "): " + path);
      if (batch && replaced.count(LibName::folded(h->name))) continue;
      builder.add({reinterpret_cast<const char*>(file.data() + s.value), h->length}, LibName::hash(h->name));
    }
    if (batch)
      for (const auto& b : *batch) builder.add(b.record, b.hash);

    FileReplacement replacement;
    std::string why;
    if (!replacement.begin(path, &why)) return fail(why);
    // The same open file as the replacement's, so the lock it takes stays
    // with the file after the rename.
    MappedFile next(::fcntl(replacement.fd(), F_DUPFD_CLOEXEC, 0));
    // Locked before it takes the name, so that writers who open it then wait.
    std::optional<LibHeader> h;
    if (next.fd() < 0 || !next.lockExclusive(0) || !(h = builder.writeTo(next, minCount))) {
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
    if (!file.mapUpTo(hdr.logEnd)) return breakOff("cannot map");
    return true;
  }

  // --- verification ----------------------------------------------------------

  std::string verify() {
    std::vector<std::string> problems;
    auto report = [&](std::string s) {
      if (problems.size() < 10) problems.push_back(std::move(s));
    };
    Copies c = readCopies();
    if (!c.a) report("header copy A is damaged (copy B is in effect; opening for write repairs it)");
    if (!c.b) report("header copy B is damaged");
    // B runs at most one commit ahead of A (a commit interrupted between the copies).
    if (c.a && c.b && !(*c.a == *c.b) && c.b->sequence != c.a->sequence + 1) report("header copies disagree");

    uint64_t mask = hdr.capacity - 1, live = 0, tombs = 0, liveBytes = 0;
    std::optional<uint64_t> anyFree;
    for (uint64_t i = 0; i < hdr.capacity && !anyFree; ++i)
      if (slotAt(i).value == kSlotEmpty) anyFree = i;
    if (!anyFree) report("hash table has no free slot");
    std::unordered_set<std::string> names;
    // Walk the table once starting after a free slot, tracking where the
    // current run of used slots began: a record is found by lookup only when
    // its home slot lies inside its run.
    uint64_t start = anyFree.value_or(0), runStart = (start + 1) & mask;
    for (uint64_t n = 1; n <= hdr.capacity && anyFree; ++n) {
      uint64_t i = (start + n) & mask;
      Slot s = slotAt(i);
      if (s.value == kSlotEmpty) {
        runStart = (i + 1) & mask;
        continue;
      }
      if (s.value == kSlotDeleted) {
        ++tombs;
        continue;
      }
      ++live;
      auto h = head(s.value);
      std::string where = "slot " + std::to_string(i);
      if (!h) {
        report(where + " points outside the record log or at a broken record head");
        continue;
      }
      liveBytes += h->length;
      std::string obj = "object " + std::string(h->name);
      if (!kindFits(type, h->kind)) report(obj + " has a kind that does not belong in " + typeName(uint32_t(type)));
      if (LibName::hash(h->name) != s.hash) report(where + " holds the wrong hash for " + obj);
      if (((i - (s.hash & mask)) & mask) > ((i - runStart) & mask)) report(obj + " cannot be reached by lookup");
      if (!LibRecord::crcOk(file.data() + s.value, *h))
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
  // open and its lock; it then opens the new file.
  for (int attempt = 0;; ++attempt) {
    if (attempt == 100) return *error = "library keeps changing under the writer: " + path, nullptr;
    int fd = ::open(path.c_str(), (mode == Mode::Write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && mode == Mode::Write && want) {
      if (!createEmpty(path, *want, error)) return nullptr;
      continue;
    }
    if (fd < 0) return *error = sysError("cannot open " + path), nullptr;
    MappedFile f(fd);
    struct stat st, named;
    if (fstat(fd, &st) != 0) return *error = sysError("cannot read " + path), nullptr;
    if (!S_ISREG(st.st_mode)) return *error = "not a library file: " + path, nullptr;
    if (mode == Mode::Write) {
      if (!f.lockExclusive(kLockTimeoutMs)) return *error = "library is locked by another writer: " + path, nullptr;
      if (stat(path.c_str(), &named) != 0 || named.st_ino != st.st_ino || named.st_dev != st.st_dev) continue;
    }
    m->file = std::move(f);
    m->dev = st.st_dev;
    m->ino = st.st_ino;
    break;
  }
  if (!m->refresh()) return *error = m->error, nullptr;
  if (want && m->hdr.type != uint32_t(*want))
    return *error = path + " is " + typeName(m->hdr.type) + ", not " + typeName(uint32_t(*want)), nullptr;
  m->type = LibType(m->hdr.type);
  if (mode == Mode::Write && !m->repair()) return *error = m->error, nullptr;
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
  if (impl_->mode == Mode::Read) impl_->refresh();  // keeps the last count when the file cannot be read
  return impl_->hdr.count;
}

bool LibraryFile::contains(std::string_view name) const {
  Impl& m = *impl_;
  return m.readOp([&] {
    Impl::Probe p = m.probe(name, LibName::hash(name));
    if (!p.ok) m.fail("library is damaged (hash table): " + m.path);
    return p.found;
  });
}

std::optional<LibObject> LibraryFile::load(std::string_view name) const {
  Impl& m = *impl_;
  return m.readOp([&]() -> std::optional<LibObject> {
    Impl::Probe p = m.probe(name, LibName::hash(name));
    if (!p.ok) return m.fail("library is damaged (hash table): " + m.path), std::nullopt;
    if (!p.found) return m.fail("no object named " + std::string(name) + " in " + m.path), std::nullopt;
    auto h = m.head(p.offset);
    if (!h || !LibRecord::crcOk(m.file.data() + p.offset, *h))
      return m.fail("object " + std::string(name) + " is damaged (checksum) in " + m.path), std::nullopt;
    auto obj = decodeObject(h->kind, h->name, h->description, h->body);
    if (!obj) m.fail("object " + std::string(name) + " cannot be decoded in " + m.path);
    return obj;
  });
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
  // one (each save waits for the disk three times); small batches go one by one.
  if (objects.size() < 64 || objects.size() * 64 < m.hdr.count) {
    for (const auto& obj : objects)
      if (!save(nameOf(obj), obj)) return false;
    return true;
  }
  std::vector<Impl::Pending> batch;
  std::unordered_map<std::string, size_t> index;  // folded name -> position in batch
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
  return m.readOp([&]() -> std::optional<std::vector<LibEntryInfo>> {
    // The live slots first (a sequential pass over the table) ...
    struct Live {
      uint64_t offset;
      uint32_t hash;
    };
    std::vector<Live> live;
    live.reserve(m.hdr.count);  // count < capacity, and the table lies inside the file
    for (uint64_t i = 0; i < m.hdr.capacity; ++i) {
      Impl::Slot s = m.slotAt(i);
      if (s.value == kSlotEmpty || s.value == kSlotDeleted) continue;
      if (live.size() == m.hdr.count)
        return m.fail("library holds more objects than its count: " + m.path), std::nullopt;
      live.push_back({s.value, s.hash});
    }
    if (live.size() != m.hdr.count)
      return m.fail("library holds fewer objects than its count: " + m.path), std::nullopt;

    // ... then their heads, each visited once while it is in the cache: hash
    // order is random order in the file, so records are fetched a few ahead.
    m.file.prefault(m.hdr.logEnd);
    constexpr size_t kAhead = 16;
    // Sorting small keys (16 folded bytes, index) is much faster than sorting
    // the entries; full names are compared only when the keys tie.
    struct Key {
      uint64_t k0, k1;
      uint32_t index;
    };
    std::vector<Key> order;
    order.reserve(live.size());
    std::vector<LibEntryInfo> entries;
    entries.reserve(live.size());
    for (size_t i = 0; i < live.size(); ++i) {
      if (i + kAhead < live.size() && live[i + kAhead].offset + 256 <= m.file.mapped())
        for (int line = 0; line < 4; ++line) __builtin_prefetch(m.file.data() + live[i + kAhead].offset + 64 * line);
      auto h = m.head(live[i].offset);
      if (!h || !kindFits(m.type, h->kind) || LibName::hash(h->name) != live[i].hash)
        return m.fail("library is damaged (record at " + std::to_string(live[i].offset) + "): " + m.path), std::nullopt;
      order.push_back({LibName::sortPrefix(h->name), LibName::sortPrefix(h->name, 8), uint32_t(i)});
      entries.push_back({std::string(h->name), std::string(h->description), h->kind});
    }
    std::sort(order.begin(), order.end(), [&](const Key& a, const Key& b) {
      if (a.k0 != b.k0) return a.k0 < b.k0;
      if (a.k1 != b.k1) return a.k1 < b.k1;
      return LibName::compare(entries[a.index].name, entries[b.index].name) < 0;
    });
    // Entries into sorted order in place, following the cycles of the
    // permutation: a second vector of 100,000 entries costs more than the moves.
    constexpr uint32_t kPlaced = UINT32_MAX;
    for (size_t i = 0; i < order.size(); ++i) {
      if (order[i].index == kPlaced) continue;
      LibEntryInfo held = std::move(entries[i]);
      for (size_t j = i;;) {
        size_t from = order[j].index;
        order[j].index = kPlaced;
        if (from == i) {
          entries[j] = std::move(held);
          break;
        }
        entries[j] = std::move(entries[from]);
        j = from;
      }
    }
    return entries;
  });
}

std::string LibraryFile::check(const std::string& path) {
  std::string problems;
  for (int attempt = 0; attempt < kReadRetries; ++attempt) {
    std::string why;
    auto m = Impl::open(path, std::nullopt, Mode::Read, &why);
    if (!m) return why;
    uint32_t seen = m->hdr.sequence;
    problems = m->verify();
    if (problems.empty()) return problems;
    bool moved = false;
    if (!m->refresh(&moved) || (!moved && m->hdr.sequence == seen)) return problems;  // not a writer passing by
  }
  return problems;
}

}  // namespace kov::kernel
