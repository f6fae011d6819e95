#include "ImportKicad.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "DatabaseCommands.h"
#include "SampleWorkspace.h"
#include "WorkspaceSession.h"
#include "catalogue/LibraryKinds.h"
#include "catalogue/NameRules.h"
#include "controls/FileListBox.h"
#include "controls/TextNoCase.h"
#include "kernel/LibraryFile.h"
#include "kicad/KicadElements.h"
#include "kicad/KicadFootprints.h"
#include "kicad/KicadSymbols.h"
#include "partsdb/PartsDatabase.h"
#include "support/SExpression.h"

namespace kovlib {

namespace {

namespace fs = std::filesystem;
namespace k = kov::kernel;
namespace kc = kov::kicad;
using kov::catalogue::kElementKind;
using kov::catalogue::kPackageKind;
using kov::catalogue::kPadstackKind;
using kov::catalogue::kSymbolKind;

constexpr const char* kKindWords[] = {"elements", "symbols", "packages", "padstacks"};

bool endsWithNoCase(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         kov::controls::equalsNoCase(std::string_view(text).substr(text.size() - suffix.size()), suffix);
}

// What to import: symbol library files and footprint folders, and how many
// files that makes (a folder's files are listed again when it is imported:
// twelve thousand paths held all along would outweigh any one file).
struct Sources {
  std::vector<fs::path> symbolFiles;
  std::vector<fs::path> footprintFolders;
  std::size_t fileCount = 0;
};

std::vector<fs::path> sortedEntries(const fs::path& folder, std::error_code& ec) {
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The footprint files of a folder, in name order.
std::vector<fs::path> footprintFiles(const fs::path& folder, std::error_code& ec) {
  std::vector<fs::path> files;
  for (fs::path& p : sortedEntries(folder, ec))
    if (endsWithNoCase(p.filename().string(), ".kicad_mod") && fs::is_regular_file(p)) files.push_back(std::move(p));
  return files;
}

// A one-line display of the work done, on a terminal only. Written past the
// terminal escaping of stderr: it holds nothing but numbers and the carriage return.
class Progress {
 public:
  explicit Progress(std::size_t files) : shown_(isatty(STDERR_FILENO) == 1), files_(files) {}
  void file(std::size_t objects) {
    ++done_;
    objects_ += objects;
    show();
  }
  void finish() {
    if (printed_) put("\r\033[K");
  }

 private:
  void show() {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (printed_ && now - last_ < std::chrono::milliseconds(100) && done_ < files_) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    char line[160];
    std::snprintf(line, sizeof line, "\rImporting: %zu of %zu files, %zu objects, %.0f objects/s\033[K", done_, files_,
                  objects_, seconds > 0 ? static_cast<double>(objects_) / seconds : 0.0);
    put(line);
    printed_ = true;
  }
  static void put(const char* text) {
    const ssize_t n = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)n;  // a lost progress line is no failure
  }

  bool shown_;
  std::size_t files_, done_ = 0, objects_ = 0;
  bool printed_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), last_;
};

// "A", "B", ... "Z", "AA", "AB": KiCad's letters of the units of a symbol.
std::string unitLetters(std::size_t unit) {
  std::string letters;
  for (std::size_t n = unit + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
  return letters;
}

class Importer {
 public:
  Importer(const ImportKicadOptions& options, WorkspaceSession& session, std::ostream& out, std::ostream& err)
      : options_(options), session_(session), out_(out), err_(err), libDir_(session.settings.dirs.LibDir) {
    // The folder is listed once. Without --update a library name it has
    // already is numbered, so nothing of the folder is touched; with it the
    // library of that name (without case) is written into.
    for (int kind = 0; kind < kov::catalogue::kKindCount; ++kind) {
      kov::controls::FileListBox box(libDir_, std::string(kov::catalogue::Kind(kind).pattern));
      box.Refresh();
      const std::size_t extension = kov::catalogue::Kind(kind).extension.size();
      for (const std::string& entry : box.entries()) {
        if (options_.update)
          existing_[kind].emplace(kov::catalogue::upperAscii(entry), entry);
        else
          libraryNames_[kind].take(entry.substr(0, entry.size() - extension));
      }
    }
  }

  // Files are read and mapped here while the libraries are written on a
  // second thread, in the order they were handed over.
  void run(const Sources& sources) {
    Progress progress(sources.fileCount);
    progress_ = &progress;
    std::thread writer([this] { writeJobs(); });
    for (const fs::path& file : sources.symbolFiles) symbolFile(file);
    for (const fs::path& folder : sources.footprintFolders) {
      std::error_code ec;
      const std::vector<fs::path> files = footprintFiles(folder, ec);
      if (ec) {
        refuse(folder, 0, "cannot read the folder: " + ec.message());
        continue;
      }
      footprintFolder(folder, files);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    writer.join();
    progress.finish();
    progress_ = nullptr;
  }

  // The libraries written join their kinds' search sequences, behind those in them.
  int addToSearch() {
    int worst = 0;
    for (int kind = 0; kind < kov::catalogue::kKindCount; ++kind) {
      if (written_[kind].empty()) continue;
      const kov::host::LibraryList& list = session_.settings.libraryLists[static_cast<std::size_t>(kind)];
      std::vector<std::string> sequence(list.entries.begin() + (list.entries.empty() ? 0 : 1), list.entries.end());
      for (const std::string& library : written_[kind]) {
        bool present = false;
        for (const std::string& entry : sequence) present = present || kov::controls::equalsNoCase(entry, library);
        if (!present) sequence.push_back(library);
      }
      worst = std::max(worst, acceptSearchSequence(session_, kind, sequence, err_, "kovlib: import-kicad"));
    }
    // The dialog's Accept marks libraries that enter at place 1; the rows
    // take the place each library has.
    kov::partsdb::PartsDatabase database(session_.services, session_.presentation, session_.link, session_.settings);
    for (const std::string& library : written_[kov::catalogue::kElementKind]) {
      if (!database.MarkSequencePlace(library)) writeFailed_ = true;
    }
    return worst;
  }

  void summary() const {
    std::size_t libraries = 0;
    for (const auto& w : written_) libraries += w.size();
    out_ << "Imported " << importedFiles_ << " files into " << libraries << " libraries:";
    for (int kind = 0; kind < kov::catalogue::kKindCount; ++kind)
      out_ << (kind ? ", " : " ") << objects_[kind] << " " << kKindWords[kind];
    out_ << "; " << unchanged_ << " unchanged\n";
    out_ << "Files refused: " << refused_.size() << "\n";
    for (const std::string& r : refused_) out_ << "  " << r << "\n";
    // The libraries stay imported when their rows could not be written.
    session_.printDatabaseFailure(out_);
  }

  bool failed() const { return !refused_.empty() || writeFailed_; }

 private:
  void refuse(const fs::path& file, int line, const std::string& reason) {
    refused_.push_back(file.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": " + reason);
  }

  // A plain file name of the library folder: the name rules allow "/" and
  // blanks at either end, a library file name neither.
  std::string libraryFileName(int kind, const std::string& stem) {
    std::string name = kov::catalogue::ValidNameFrom(options_.prefix + stem);
    for (char& c : name)
      if (c == '/') c = '_';
    const std::size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
    name = first == std::string::npos ? "_" : name.substr(first, last - first + 1);
    return libraryNames_[kind].take(name) + std::string(kov::catalogue::Kind(kind).extension);
  }

  void symbolFile(const fs::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) {
      refuse(file, 0, std::string("cannot open: ") + std::strerror(errno));
      return progress_->file(0);
    }
    kov::support::SItemReader reader(f);
    std::map<std::string, kc::KicadSymbol> mapped;
    std::vector<std::map<std::string, kc::KicadSymbol>::iterator> order;
    bool ok = reader.open();
    if (ok && reader.head() != "kicad_symbol_lib") {
      refuse(file, 1, "not a KiCad symbol library (kicad_symbol_lib)");
      ok = false;
    }
    while (ok) {
      std::optional<kov::support::SNode> item = reader.next();
      if (!item) break;
      if (item->head() != "symbol") continue;
      kc::MapError error;
      std::optional<kc::KicadSymbol> symbol = kc::mapSymbol(*item, mapped, &error);
      if (!symbol) {
        refuse(file, error.line, error.reason);
        ok = false;
        break;
      }
      const auto [it, added] = mapped.emplace(symbol->name, std::move(*symbol));
      if (!added) {
        refuse(file, item->line, "symbol \"" + it->first + "\" defined twice");
        ok = false;
        break;
      }
      order.push_back(it);
    }
    std::fclose(f);
    if (ok && !reader.done()) {
      refuse(file, reader.error().line, reader.error().reason);
      ok = false;
    }
    if (!ok) return progress_->file(0);

    kov::catalogue::UniqueNames symbolNames, elementNames;
    std::vector<k::LibObject> symbols, elements;
    for (auto it : order) {
      kc::KicadSymbol& s = it->second;
      const std::string base = kov::catalogue::ValidNameFrom(s.name);
      std::vector<std::string> unitNames;
      for (std::size_t u = 0; u < s.units.size(); ++u)
        unitNames.push_back(symbolNames.take(s.units.size() == 1 ? base : base + "_" + unitLetters(u)));
      const auto footprint = s.properties.find("Footprint");
      if (footprint != s.properties.end() && !footprint->second.empty()) {
        const std::string package = kov::catalogue::ValidNameFrom(kc::splitFootprint(footprint->second).name);
        if (auto e = kc::elementFor(s, elementNames.take(base), unitNames, package))
          elements.emplace_back(std::move(*e));
      }
      for (std::size_t u = 0; u < s.units.size(); ++u) {
        s.units[u].name = unitNames[u];
        symbols.emplace_back(std::move(s.units[u]));
      }
    }
    mapped.clear();
    const std::size_t count = symbols.size() + elements.size();
    const std::string stem = file.stem().string();
    if (!symbols.empty()) submit({kSymbolKind, libraryFileName(kSymbolKind, stem), std::move(symbols), true, false});
    if (!elements.empty()) submit({kElementKind, libraryFileName(kElementKind, stem), std::move(elements), true, true});
    ++importedFiles_;
    progress_->file(count);
  }

  void footprintFolder(const fs::path& folder, const std::vector<fs::path>& files) {
    const std::string stem = folder.stem().string();
    kc::PadstackSet padstacks;
    kov::catalogue::UniqueNames packageNames;
    std::string library;  // named at the first batch
    std::vector<k::LibObject> packages;
    std::size_t pendingBytes = 0;
    auto flush = [&](bool last) {
      if (packages.empty() && library.empty()) return;  // nothing of the folder imported
      if (library.empty()) library = libraryFileName(kPackageKind, stem);
      submit({kPackageKind, library, std::move(packages), last, false});
      packages.clear();
      pendingBytes = 0;
    };
    std::string text;
    for (const fs::path& file : files) {
      if (!readWhole(file, text)) {
        refuse(file, 0, std::string("cannot read: ") + std::strerror(errno));
        progress_->file(0);
        continue;
      }
      kov::support::SParseError parseError;
      std::optional<kov::support::SDocument> root = kov::support::parseSExpression(text, &parseError);
      kc::MapError error;
      std::optional<k::Package> package;
      if (!root) {
        error = {parseError.line, parseError.reason};
      } else if (root->head() != "footprint" && root->head() != "module") {
        error = {root->line, "not a KiCad footprint (footprint or module)"};
      } else {
        package = kc::mapFootprint(*root, padstacks, &error);
      }
      if (!package) {
        refuse(file, error.line, error.reason);
        progress_->file(0);
        continue;
      }
      // KiCad finds a footprint by its file name, as the elements name it.
      package->name = packageNames.take(file.stem().string());
      packages.emplace_back(std::move(*package));
      ++importedFiles_;
      progress_->file(1);
      pendingBytes += text.size();
      // A batch into a library that holds objects already is written in one
      // pass only from 64 objects on (smaller ones go object by object, each
      // waiting for the disk), so every batch, the last one too, gets 64.
      const std::size_t remaining = files.size() - (&file - files.data()) - 1;
      if (pendingBytes >= kBatchInputBytes && packages.size() >= kBatchObjects && remaining >= kBatchObjects)
        flush(false);
    }
    flush(true);
    std::vector<k::LibObject> stacks;
    for (const k::Padstack& p : padstacks.padstacks()) stacks.emplace_back(p);
    if (!stacks.empty()) submit({kPadstackKind, libraryFileName(kPadstackKind, stem), std::move(stacks), true, false});
  }

  // The source text of the packages written at once.
  static constexpr std::size_t kBatchInputBytes = 1 << 20;
  static constexpr std::size_t kBatchObjects = 64;

  static bool readWhole(const fs::path& file, std::string& text) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return false;
    text.clear();
    char block[1 << 16];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
  }

  // One library being written: new objects added, changed ones replaced,
  // equal ones left alone (all are new in a library that did not exist).
  // Objects come in batches, so that a large folder is never held whole.
  class LibraryWriter {
   public:
    LibraryWriter(Importer& importer, int kind, const std::string& fileName) : importer_(importer), kind_(kind) {
      const k::LibType type = kind == kElementKind ? k::LibType::Element : k::LibType::Symbol;
      const auto& existing = importer.existing_[kind];
      const auto found = existing.find(kov::catalogue::upperAscii(fileName));
      path_ = (fs::path(importer.libDir_) / (found != existing.end() ? found->second : fileName)).string();
      std::string why;
      file_ = k::LibraryFile::open(path_, type, k::LibraryFile::Mode::Write, &why);
      if (!file_) fail(why);
    }

    bool add(std::vector<k::LibObject> objects) {
      if (!file_) return false;
      if (file_->count() > 0) {
        std::vector<k::LibObject> changed;
        for (k::LibObject& o : objects) {
          bool present = false;
          const std::optional<k::LibObject> old = file_->load(k::nameOf(o), &present);
          if (!present) {
            ++added_;
          } else if (old && *old == o) {
            ++unchanged_;
            continue;
          } else {
            ++replaced_;
          }
          changed.push_back(std::move(o));
        }
        objects = std::move(changed);
      } else {
        added_ += objects.size();
      }
      if (!objects.empty() && !file_->saveMany(objects)) {
        fail(file_->lastError());
        file_.reset();
        return false;
      }
      return true;
    }

    // Reports the library; its file name, or "" when it could not be written.
    std::string finish() {
      if (!file_) return {};
      file_.reset();
      const std::string shown = fs::path(path_).filename().string();
      importer_.written_[kind_].push_back(shown);
      importer_.objects_[kind_] += added_ + replaced_;
      importer_.unchanged_ += unchanged_;
      importer_.out_ << shown << ": " << added_ << " new, " << replaced_ << " replaced, " << unchanged_
                     << " unchanged\n";
      return shown;
    }

   private:
    void fail(const std::string& why) {
      importer_.err_ << "kovlib: import-kicad: cannot write " << path_ << ": " << why << "\n";
      importer_.writeFailed_ = true;
    }

    Importer& importer_;
    int kind_;
    std::string path_;
    std::unique_ptr<k::LibraryFile> file_;
    std::size_t added_ = 0, replaced_ = 0, unchanged_ = 0;
  };

  // Objects for a library; `last` closes it, `partFields` then refreshes its rows.
  struct WriteJob {
    int kind;
    std::string fileName;
    std::vector<k::LibObject> objects;
    bool last;
    bool partFields;
  };

  // Waits while the writer has a job in hand and one waiting, so that at most
  // three files' objects are held at once.
  void submit(WriteJob job) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty(); });
    jobs_.push_back(std::move(job));
    changed_.notify_all();
  }

  // The writer thread: the only one that touches library files, the parts
  // database, the workspace session and the output streams until run() ends.
  void writeJobs() {
    std::unique_ptr<LibraryWriter> open;
    std::string openName;
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return !jobs_.empty() || closing_; });
      if (jobs_.empty()) return;
      WriteJob job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      changed_.notify_all();

      if (!open || openName != job.fileName) {
        open = std::make_unique<LibraryWriter>(*this, job.kind, job.fileName);
        openName = job.fileName;
      }
      if (!job.objects.empty()) open->add(std::move(job.objects));
      if (job.last) {
        const std::string shown = open->finish();
        open.reset();
        if (job.partFields && !shown.empty()) partFields(shown);
      }
    }
  }

  // The element library's rows of PartFields, as Update in Search makes them
  // but marked with the library's place in the search sequence: a library
  // outside it has rows outside it.
  void partFields(const std::string& fileName) {
    kov::partsdb::PartsDatabase database(session_.services, session_.presentation, session_.link, session_.settings);
    if (!database.UpdateRowsOfFile(fileName)) writeFailed_ = true;
  }

  const ImportKicadOptions& options_;
  WorkspaceSession& session_;
  std::ostream& out_;
  std::ostream& err_;
  std::string libDir_;
  std::array<kov::catalogue::UniqueNames, 4> libraryNames_;
  std::array<std::map<std::string, std::string>, 4> existing_;  // with --update: upper-cased name -> file name
  std::array<std::vector<std::string>, 4> written_;
  std::array<std::size_t, 4> objects_{};
  std::size_t unchanged_ = 0, importedFiles_ = 0;
  std::vector<std::string> refused_;
  bool writeFailed_ = false;
  Progress* progress_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<WriteJob> jobs_;
  bool closing_ = false;
};

// PATH: a .kicad_sym file, a .pretty folder, or a folder holding them.
bool collect(const std::vector<std::string>& paths, Sources& sources, std::ostream& err) {
  auto addFolder = [&](const fs::path& folder) {
    std::error_code ec;
    sources.fileCount += footprintFiles(folder, ec).size();
    if (ec) return false;
    sources.footprintFolders.push_back(folder);
    return true;
  };
  for (const std::string& text : paths) {
    const fs::path path(text);
    std::error_code ec;
    const bool folder = fs::is_directory(path, ec);
    const std::string name =
        path.filename().string().empty() ? path.parent_path().filename().string() : path.filename().string();
    if (!folder && fs::is_regular_file(path, ec) && endsWithNoCase(name, ".kicad_sym")) {
      sources.symbolFiles.push_back(path);
      ++sources.fileCount;
    } else if (folder && endsWithNoCase(name, ".pretty")) {
      if (!addFolder(path)) return err << "kovlib: import-kicad: cannot read folder " << text << "\n", false;
    } else if (folder) {
      std::size_t found = 0;
      for (const fs::path& p : sortedEntries(path, ec)) {
        const std::string entry = p.filename().string();
        if (endsWithNoCase(entry, ".kicad_sym") && fs::is_regular_file(p)) {
          sources.symbolFiles.push_back(p);
          ++sources.fileCount;
          ++found;
        } else if (endsWithNoCase(entry, ".pretty") && fs::is_directory(p)) {
          if (!addFolder(p)) return err << "kovlib: import-kicad: cannot read folder " << p.string() << "\n", false;
          ++found;
        }
      }
      if (ec) return err << "kovlib: import-kicad: cannot read folder " << text << "\n", false;
      if (found == 0)
        return err << "kovlib: import-kicad: " << text << " holds no .kicad_sym file or .pretty folder\n", false;
    } else {
      err << "kovlib: import-kicad: " << text
          << " is not a .kicad_sym file, a .pretty folder or a folder holding them\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int runImportKicad(const ImportKicadOptions& options, std::ostream& out, std::ostream& err) {
  Sources sources;
  if (!collect(options.paths, sources, err)) return 2;
  if (!options.prefix.empty() &&
      (!kov::catalogue::IsValidName(options.prefix) || options.prefix.find('/') != std::string::npos)) {
    err << "kovlib: import-kicad: the prefix " << options.prefix << " breaks the name rules\n";
    return 2;
  }
  std::error_code ec;
  if (!fs::exists(fs::path(options.workspace) / SampleWorkspace::kProfileFile, ec)) {
    std::string why;
    if (!SampleWorkspace::empty().write(options.workspace, &why)) {
      err << "kovlib: import-kicad: " << why << "\n";
      return 1;
    }
    out << "Created workspace " << options.workspace << "\n";
  }
  WorkspaceSession session(err, "import-kicad");
  std::string why;
  if (!session.open(options.workspace, why, WorkspaceSession::Design::Skip)) {
    err << "kovlib: import-kicad: " << why << "\n";
    return 1;
  }
  Importer importer(options, session, out, err);
  importer.run(sources);
  const int search = options.addToSearch ? importer.addToSearch() : 0;
  importer.summary();
  return importer.failed() || search != 0 ? 1 : 0;
}

}  // namespace kovlib
