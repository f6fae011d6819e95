#include "SampleWorkspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "PartsDatabase.h"
#include "SampleElements.h"
#include "SampleFootprints.h"
#include "SampleGeometry.h"
#include "SampleSymbols.h"
#include "SuiteProfile.h"
#include "kernel/store/ReplaceFile.h"

namespace kovlib {

namespace fs = std::filesystem;

namespace {

template <class T>
SampleLibrary library(std::string fileName, kov::kernel::LibType type, std::vector<T>&& objects) {
  SampleLibrary lib{std::move(fileName), type, {}};
  lib.objects.reserve(objects.size());
  for (T& o : objects) lib.objects.emplace_back(std::in_place_type<T>, std::move(o));
  return lib;
}

bool hasExtension(const std::string& name, const char* ext) {
  const std::string e = ext;
  return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
}

// The sample's files, each built by its own writer under a fresh name beside
// its target and renamed over the target only when every file is complete: a
// failed build leaves the old workspace (libraries, Parts.abd, design, profile)
// as it was. What was not swapped in is removed.
class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  ~StagedFiles() {
    for (const Staged& f : files_)
      if (!f.swappedIn) ::unlink(f.temporary.c_str());
  }

  // A name beside `target` that no file holds, for the writer to create. Fails
  // when the target exists and is no regular file (nothing could replace it).
  std::optional<std::string> stage(const std::string& target, std::string* error) {
    Staged f;
    f.target = target;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) {
        if (error) *error = "not a regular file: " + target;
        return std::nullopt;
      }
      f.mode = st.st_mode & 07777;  // the new file keeps the old one's mode
    }
    const fs::path path(target);
    const std::string prefix = (path.parent_path() / ("." + path.filename().string() + ".")).string();
    // Another name only while one is taken; the writer reports any other trouble.
    struct stat taken {};
    int attempt = 0;
    do {
      f.temporary = prefix + std::to_string(::getpid()) + "-" + std::to_string(files_.size()) + "-" +
                    std::to_string(attempt) + ".new";
    } while (::lstat(f.temporary.c_str(), &taken) == 0 && ++attempt < 64);
    files_.push_back(f);
    return f.temporary;
  }

  // Renames every staged file over its target in staging order, then flushes
  // the folders. Each writer has flushed its own file.
  bool swapIn(std::string* error) {
    for (Staged& f : files_) {
      if (f.mode && ::chmod(f.temporary.c_str(), *f.mode) != 0) return fail("cannot set the mode of ", f, error);
      if (::rename(f.temporary.c_str(), f.target.c_str()) != 0) return fail("cannot replace ", f, error);
      f.swappedIn = true;
    }
    std::set<fs::path> flushed;
    for (const Staged& f : files_) {
      if (flushed.insert(fs::path(f.target).parent_path()).second && !kov::kernel::syncFolderOf(f.target))
        return fail("cannot flush the folder of ", f, error);
    }
    return true;
  }

 private:
  struct Staged {
    std::string target;
    std::string temporary;
    std::optional<unsigned> mode;
    bool swappedIn = false;
  };

  static bool fail(const char* what, const Staged& f, std::string* error) {
    if (error) *error = what + f.target + ": " + std::strerror(errno);
    return false;
  }

  std::vector<Staged> files_;
};

}  // namespace

SampleWorkspace::SampleWorkspace(uint64_t seed, int bulkElements) {
  buildLibraries(seed, bulkElements < 0 ? 0 : bulkElements);
  buildDesign();
}

SampleWorkspace SampleWorkspace::empty() { return SampleWorkspace(); }

void SampleWorkspace::buildLibraries(uint64_t seed, int bulkElements) {
  using kov::kernel::LibType;
  SampleElements e = buildSampleElements();
  SampleSymbols s = buildSampleSymbols();
  SampleFootprints f = buildSampleFootprints();

  // Objects are moved into their libraries (a braced list would copy each one):
  // the bulk library may hold a million.
  auto add = [this](std::string fileName, LibType type, auto objects) {
    libraries_.push_back(library(std::move(fileName), type, std::move(objects)));
  };
  add("RESISTOR.PART", LibType::Element, std::move(e.resistor));
  add("CAPACITOR.PART", LibType::Element, std::move(e.capacitor));
  add("DISCRETE.PART", LibType::Element, std::move(e.discrete));
  add("IC.PART", LibType::Element, std::move(e.ic));
  add("CONNECTOR.PART", LibType::Element, std::move(e.connector));
  add("SYSTEM.PART", LibType::Element, std::move(e.system));
  add(kBulkLibrary, LibType::Element, buildBulkElements(seed, bulkElements));
  add("DISCRETE.SYMBOL", LibType::Symbol, std::move(s.discrete));
  add("IC.SYMBOL", LibType::Symbol, std::move(s.ic));
  add("CONNECTOR.SYMBOL", LibType::Symbol, std::move(s.connector));
  add("SYSTEM.SYMBOL", LibType::Symbol, std::move(s.system));
  add("DISCRETE.PACKAGE", LibType::Symbol, std::move(f.discrete));
  add("IC.PACKAGE", LibType::Symbol, std::move(f.ic));
  add("CONNECTOR.PACKAGE", LibType::Symbol, std::move(f.connector));
  add("SYSTEM.PACKAGE", LibType::Symbol, std::move(f.system));
  add("SMD.PADSTACK", LibType::Symbol, std::move(f.smd));
  add("THT.PADSTACK", LibType::Symbol, std::move(f.tht));
  add("SYSTEM.PADSTACK", LibType::Symbol, std::move(f.systemPadstacks));

  // Search sequences name library files; the bulk library stays outside the
  // element sequence so that the parts database shows both cases.
  static const char* const kExt[] = {".PART", ".SYMBOL", ".PACKAGE", ".PADSTACK"};
  for (const SampleLibrary& lib : libraries_) {
    for (size_t k = 0; k < 4; ++k) {
      if (!hasExtension(lib.fileName, kExt[k])) continue;
      if (lib.fileName != kBulkLibrary) searchSequences_[k].push_back(lib.fileName);
      if (lib.fileName.rfind("SYSTEM.", 0) == 0) systemLibraries_[k].push_back(lib.fileName);
    }
  }
}

void SampleWorkspace::buildDesign() {
  // The first library holding a name gives its object. The design's objects
  // are all in the small libraries in front of the bulk one, so a search in
  // library order ends long before it (an index of every name would not).
  auto find = [this](kov::kernel::ObjectKind kind, const std::string& name) -> const kov::kernel::LibObject& {
    for (const SampleLibrary& lib : libraries_)
      for (const kov::kernel::LibObject& o : lib.objects)
        if (kov::kernel::kindOf(o) == kind && kov::kernel::nameOf(o) == name) return o;
    throw std::out_of_range("no sample object " + name);
  };
  using kov::kernel::ObjectKind;

  design_.name = "SAMPLE";
  std::set<std::string> haveSymbols, havePackages, havePadstacks;
  auto addElement = [&](const std::string& name) {
    const auto& element = std::get<kov::kernel::Element>(find(ObjectKind::Element, name));
    design_.elements.push_back(element);
    for (const std::string& sym : element.symbols)
      if (haveSymbols.insert(sym).second)
        design_.symbols.push_back(std::get<kov::kernel::Symbol>(find(ObjectKind::Symbol, sym)));
    if (havePackages.insert(element.package).second) {
      const auto& package = std::get<kov::kernel::Package>(find(ObjectKind::Package, element.package));
      design_.packages.push_back(package);
      for (const kov::kernel::Pad& pad : package.pads)
        if (havePadstacks.insert(pad.padstack).second)
          design_.padstacks.push_back(std::get<kov::kernel::Padstack>(find(ObjectKind::Padstack, pad.padstack)));
    }
  };
  for (const char* name : {"NE555P", "R0603_10K_F", "R0603_1K_F", "C0805_100N_50V", "CP_RAD_10U_50V", "LED-0805-RED",
                           "LM358D", "1N4148", "HDR-1X04", "C0603_10N_50V"})
    addElement(name);

  // Root sheet with the connector, two child sheets for the timer and the amplifier.
  // Pages are numbered from 1 within their sheet.
  auto comp = [](const char* ref, const char* element, const char* symbol, int page, double x, double y) {
    return kov::kernel::SchComponent{ref, element, symbol, page, mm(x), mm(y)};
  };
  kov::kernel::Sheet root{"ROOT", -1, {"Overview", "Connectors"}, {comp("J1", "HDR-1X04", "CONN_1X04", 2, 50.8, 76.2)}};
  kov::kernel::Sheet timer{
      "TIMER",
      0,
      {"Timer"},
      {comp("U1", "NE555P", "NE555", 1, 101.6, 101.6), comp("R1", "R0603_10K_F", "RESISTOR", 1, 63.5, 127.0),
       comp("R2", "R0603_1K_F", "RESISTOR", 1, 63.5, 101.6), comp("C1", "C0805_100N_50V", "CAPACITOR", 1, 63.5, 76.2),
       comp("C2", "CP_RAD_10U_50V", "CAPACITOR_POL", 1, 139.7, 76.2),
       comp("D1", "LED-0805-RED", "LED", 1, 152.4, 101.6)}};
  kov::kernel::Sheet amplifier{
      "AMPLIFIER",
      0,
      {"Amplifier", "Supply"},
      {comp("U2A", "LM358D", "OPAMP", 1, 101.6, 101.6), comp("U2B", "LM358D", "OPAMP", 1, 101.6, 63.5),
       comp("U2C", "LM358D", "OPAMP_PWR", 2, 50.8, 50.8), comp("R3", "R0603_10K_F", "RESISTOR", 1, 76.2, 114.3),
       comp("R4", "R0603_10K_F", "RESISTOR", 1, 127.0, 114.3), comp("D2", "1N4148", "DIODE", 1, 139.7, 101.6)}};
  design_.sheets = {root, timer, amplifier};

  auto lay = [](const char* ref, const char* element, const char* package, double x, double y, int rot, bool bottom) {
    return kov::kernel::LayComponent{ref, element, package, mm(x), mm(y), rot * 10, bottom};
  };
  design_.layout = {lay("J1", "HDR-1X04", "HDR-1X04", 5.0, 20.0, 0, false),
                    lay("U1", "NE555P", "DIP-8", 25.0, 30.0, 0, false),
                    lay("R1", "R0603_10K_F", "0603", 15.0, 35.0, 90, false),
                    lay("R2", "R0603_1K_F", "0603", 15.0, 30.0, 90, false),
                    lay("C1", "C0805_100N_50V", "0805", 25.0, 38.0, 0, true),
                    lay("C2", "CP_RAD_10U_50V", "CAP-RAD-5X11", 38.0, 30.0, 0, false),
                    lay("D1", "LED-0805-RED", "LED-0805", 45.0, 30.0, 180, false),
                    lay("U2", "LM358D", "SOIC-8", 25.0, 15.0, 0, false),
                    lay("R3", "R0603_10K_F", "0603", 35.0, 15.0, 0, false),
                    lay("R4", "R0603_10K_F", "0603", 35.0, 12.0, 0, false),
                    lay("D2", "1N4148", "DO-35", 45.0, 15.0, 0, false)};
}

void SampleWorkspace::forEachPartFieldsRow(const std::function<bool(const PartFieldsRow&)>& take) const {
  for (const SampleLibrary& lib : libraries_) {
    if (lib.type != kov::kernel::LibType::Element) continue;
    // The library's place in the search sequence is the same for all its elements.
    const kov::partsdb::SequenceState sequence = searchSequenceState(lib.fileName, searchSequences_[0]);
    for (const kov::kernel::LibObject& o : lib.objects) {
      const auto row = partFieldsRow(kov::kernel::nameOf(o), kov::kernel::descriptionOf(o), lib.fileName, sequence);
      if (row && !take(*row)) return;
    }
  }
}

std::string SampleWorkspace::suiteProfile(const std::string& workspaceDir) const {
  SuiteProfileContent c;
  c.workspaceDir = workspaceDir;
  c.libraryDir = (fs::path(workspaceDir) / kLibraryFolder).string();
  c.searchSequences = searchSequences_;
  // Each system library by bare name (tree clicks test those) and by full path
  // (the library listers test those).
  for (size_t k = 0; k < 4; ++k)
    for (const std::string& name : systemLibraries_[k]) {
      c.systemLibraries[k].push_back(name + ",0");
      c.systemLibraries[k].push_back(c.libraryDir + "/" + name + ",0");
    }
  return suiteProfileText(c);
}

bool SampleWorkspace::write(const std::string& dir, std::string* error, size_t* partFieldsRowCount) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  const fs::path root = fs::absolute(fs::path(dir), ec).lexically_normal();
  if (ec) return fail("cannot resolve " + dir + ": " + ec.message());
  std::string rootText = root.string();
  while (rootText.size() > 1 && rootText.back() == '/') rootText.pop_back();
  const fs::path libDir = fs::path(rootText) / kLibraryFolder;
  for (const fs::path& d : {libDir, fs::path(rootText) / "JOB", fs::path(rootText) / "SYS"}) {
    fs::create_directories(d, ec);
    if (ec) return fail("cannot create folder " + d.string() + ": " + ec.message());
  }

  StagedFiles staged;
  std::string why;
  for (const SampleLibrary& lib : libraries_) {
    const std::string target = (libDir / lib.fileName).string();
    // A fresh file each time, so that the bytes depend on the content alone.
    const std::optional<std::string> path = staged.stage(target, &why);
    if (!path) return fail("cannot create library " + target + ": " + why);
    auto file = kov::kernel::LibraryFile::open(*path, lib.type, kov::kernel::LibraryFile::Mode::Write, &why);
    if (!file) return fail("cannot create library " + target + ": " + why);
    if (!file->saveMany(lib.objects)) return fail("cannot fill library " + target + ": " + file->lastError());
  }

  const std::string databaseTarget = (libDir / kPartsDatabase).string();
  const std::optional<std::string> database = staged.stage(databaseTarget, &why);
  if (!database) return fail("cannot create " + databaseTarget + ": " + why);
  const auto rows = [this](const std::function<bool(const PartFieldsRow&)>& insert) { forEachPartFieldsRow(insert); };
  if (!PartsDatabase::create(*database, rows, &why, partFieldsRowCount)) return fail(why);

  const std::optional<std::string> design = staged.stage((fs::path(rootText) / kDesignFile).string(), &why);
  if (!design || !kov::kernel::saveDesign(*design, design_, &why)) return fail("cannot write the design: " + why);

  const std::string profileTarget = (fs::path(rootText) / kProfileFile).string();
  const std::optional<std::string> profile = staged.stage(profileTarget, &why);
  if (!profile || !kov::kernel::replaceFile(*profile, suiteProfile(rootText), &why))
    return fail("cannot write " + profileTarget + ": " + why);

  if (!staged.swapIn(&why)) return fail(why);
  return true;
}

}  // namespace kovlib
