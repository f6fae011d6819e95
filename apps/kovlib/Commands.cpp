#include "Commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "DescriptionFields.h"
#include "SampleWorkspace.h"
#include "host/LibraryHeader.h"

namespace kovlib {

namespace fs = std::filesystem;

std::optional<kov::kernel::LibType> libraryTypeOf(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string ext = upperAscii(name.substr(dot + 1));
  if (ext == "PART") return kov::kernel::LibType::Element;
  if (ext == "SYMBOL" || ext == "PACKAGE" || ext == "PADSTACK") return kov::kernel::LibType::Symbol;
  return std::nullopt;
}

namespace {

// Copy A's commit sequence (offset 12) and count (offset 16), read together.
struct CopyA {
  uint32_t sequence = 0;
  uint32_t count = 0;
  bool operator==(const CopyA&) const = default;
};
std::optional<CopyA> readCopyA(const std::string& path) {
  // Without blocking: a FIFO under a library's name would hold open() until a writer comes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  unsigned char b[8];
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, b, sizeof b, 12) == sizeof b;
  ::close(fd);
  if (!ok) return std::nullopt;
  auto u32 = [&](int at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
  };
  return CopyA{u32(0), u32(4)};
}

}  // namespace

std::optional<uint32_t> headerObjectCount(const std::string& path) {
  const std::optional<CopyA> copy = readCopyA(path);
  return copy ? std::optional<uint32_t>(copy->count) : std::nullopt;
}

namespace {

// Reads of a header and a listing of the same commit, begun again when
// another process commits between the two.
constexpr int kCommitTries = 64;

// One output column: tabs and line breaks would break the line format.
std::string column(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

bool folderHasEntries(const fs::path& dir) {
  std::error_code ec;
  return fs::directory_iterator(dir, ec) != fs::directory_iterator();
}

}  // namespace

int runSample(const SampleOptions& o, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  const fs::path dir(o.dir);
  if (fs::exists(dir, ec)) {
    if (!fs::is_directory(dir, ec)) {
      err << "kovlib: sample: " << o.dir << " exists and is not a folder\n";
      return 2;
    }
    if (!o.force && folderHasEntries(dir)) {
      err << "kovlib: sample: " << o.dir << " is not empty (use --force to write into it)\n";
      return 2;
    }
  }
  const SampleWorkspace ws(o.seed, o.elements);
  std::string why;
  size_t partFieldsRows = 0;
  if (!ws.write(o.dir, &why, &partFieldsRows)) {
    err << "kovlib: sample: " << why << "\n";
    return 1;
  }
  const fs::path root = fs::absolute(dir, ec).lexically_normal();
  out << "Sample workspace " << root.string() << " (seed " << o.seed << ")\n";
  for (const SampleLibrary& lib : ws.libraries())
    out << "  " << SampleWorkspace::kLibraryFolder << "/" << lib.fileName << "\t" << lib.objects.size() << " objects\n";
  out << "  " << SampleWorkspace::kLibraryFolder << "/" << SampleWorkspace::kPartsDatabase << "\t" << partFieldsRows
      << " rows\n";
  out << "  " << SampleWorkspace::kDesignFile << "\t" << ws.design().elements.size() << " elements, "
      << ws.design().sheets.size() << " sheets\n";
  out << "  " << SampleWorkspace::kProfileFile << "\n";
  return 0;
}

int runList(const ListOptions& o, std::ostream& out, std::ostream& err) {
  const auto type = libraryTypeOf(o.file);
  if (!type) {
    err << "kovlib: list: " << o.file << " is not a library file (.PART, .SYMBOL, .PACKAGE or .PADSTACK)\n";
    return 1;
  }
  std::string why;
  auto lib = kov::kernel::LibraryFile::open(o.file, *type, kov::kernel::LibraryFile::Mode::Read, &why);
  if (!lib) {
    err << "kovlib: list: cannot open " << o.file << ": " << why << "\n";
    return 1;
  }
  // The count the explorer lists by (the one of the header copy in effect)
  // and the page it bounds, both of one commit: another process committing
  // between the two reads makes the pair be read again.
  std::optional<uint32_t> count;
  std::optional<std::vector<kov::kernel::LibEntryInfo>> entries;
  int64_t first = 0, last = 0;
  for (int attempt = 0;; ++attempt) {
    const std::optional<kov::host::LibraryHeader> header = kov::host::readLibraryHeader(o.file);
    if (!header) {
      err << "kovlib: list: cannot read the header of " << o.file << "\n";
      return 1;
    }
    count = static_cast<uint32_t>(header->count);

    // Only the page is read: the header's count gives the page bounds.
    const int64_t total = *count;
    const int64_t perPage = (o.all || o.perPage <= 0 || o.perPage > total) ? std::max<int64_t>(total, 1) : o.perPage;
    const int64_t pages = std::max<int64_t>(1, (total + perPage - 1) / perPage);
    const int64_t page = std::clamp<int64_t>(o.page, 1, pages);
    first = (page - 1) * perPage;
    last = std::min(total, first + perPage);

    uint32_t sequence = 0;
    entries = lib->listRange(static_cast<uint64_t>(first), static_cast<uint64_t>(last - first), &sequence);
    if (!entries) {
      err << "kovlib: list: " << o.file << " is damaged\n";
      return 1;
    }
    // The page of the commit the header was read at must be complete.
    const bool sameCommit = sequence == static_cast<uint32_t>(header->offset12);
    if (sameCommit && entries->size() == static_cast<size_t>(last - first)) break;
    if (sameCommit || attempt + 1 == kCommitTries) {
      err << "kovlib: list: " << o.file << ": the header counts " << *count << " objects, the library lists "
          << lib->count() << "\n";
      return 1;
    }
  }

  out << *count << "\n";
  for (int64_t i = first; i < last; ++i) {
    const kov::kernel::LibEntryInfo& e = (*entries)[static_cast<size_t>(i - first)];
    out << (i + 1) << "\t" << column(e.name);
    if (*type == kov::kernel::LibType::Element) {
      const ElementFields f = splitElementDescription(e.description);
      out << "\t" << column(f.package);
      for (const std::string& field : f.fields) out << "\t" << column(field);
    } else {
      for (const std::string& field : splitFields(e.description)) out << "\t" << column(field);
    }
    out << "\n";
  }
  return 0;
}

int runCheck(const std::vector<std::string>& files, std::ostream& out, std::ostream&) {
  int rc = 0;
  for (const std::string& f : files) {
    std::string reason;
    const auto type = libraryTypeOf(f);
    if (!type) {
      reason = "not a library file name (.PART, .SYMBOL, .PACKAGE or .PADSTACK)";
    } else {
      reason = kov::kernel::LibraryFile::check(f);
    }
    std::optional<uint32_t> count;
    if (reason.empty()) {
      // The explorer opens a library with the type of its extension, reads the
      // count at offset 16 by itself and refuses a listing of any other length.
      std::string why;
      auto lib = kov::kernel::LibraryFile::open(f, *type, kov::kernel::LibraryFile::Mode::Read, &why);
      // The count at offset 16 and the listing of one commit: read again when
      // another process commits between them. Copy A unchanged around the
      // listing is a state of the file and compared as it is (a stale count).
      std::optional<std::vector<kov::kernel::LibEntryInfo>> entries;
      for (int attempt = 0; lib && attempt < kCommitTries; ++attempt) {
        const std::optional<CopyA> before = readCopyA(f);
        uint32_t sequence = 0;
        entries = lib->listRange(0, UINT64_MAX, &sequence);
        const std::optional<CopyA> after = readCopyA(f);
        count.reset();
        if (before) count = before->count;
        if (!entries || !before || before->sequence == sequence || before == after) break;
      }
      if (!lib)
        reason = "cannot be opened as a " + std::string(*type == kov::kernel::LibType::Element ? "element" : "symbol") +
                 " library: " + why;
      else if (!entries)
        reason = "cannot be listed: " + lib->lastError();
      else if (!count)
        reason = "cannot read the header";
      else if (*count != entries->size())
        reason = "the count at offset 16 is " + std::to_string(*count) + ", the library lists " +
                 std::to_string(entries->size());
    }
    if (reason.empty()) {
      out << "OK " << f << " (" << count.value_or(0) << " objects)\n";  // set when sound
    } else {
      out << "FAULT " << f << ": " << reason << "\n";
      rc = 1;
    }
  }
  return rc;
}

}  // namespace kovlib
