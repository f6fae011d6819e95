// kovlib sample: the workspace it writes is complete, consistent and repeatable.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "KovlibTestSupport.h"
#include "kernel/Design.h"
#include "kernel/LibraryFile.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;

// Separator between the fields of an object description; splitAt cuts descriptions at it, and both
// the field counts in kKinds and the ten element fields are counted between its occurrences.
const char* const kSep = "\xC2\x80";

// One row per library kind: its file extension, the profile sections that list its search sequence
// and its system libraries, the kind every object in such a file must have, and how many
// separator-split description fields it carries.
struct KindInfo {
  const char* ext;
  const char* section;
  const char* systemSection;
  kov::kernel::ObjectKind kind;
  size_t descriptionFields;  // 0: element layout
};
// Order matters: index 0 is elements, 1 symbols, 2 packages and 3 padstacks, and LibraryContents,
// loadAll and every find call address kinds by these indices.
const KindInfo kKinds[] = {{".PART", "DEVLIBS", "T2K_DEVLIBS", kov::kernel::ObjectKind::Element, 0},
                           {".SYMBOL", "SCHLIBS", "T2K_SCHLIBS", kov::kernel::ObjectKind::Symbol, 4},
                           {".PACKAGE", "LAYLIBS", "T2K_LAYLIBS", kov::kernel::ObjectKind::Package, 3},
                           {".PADSTACK", "PADLIBS", "T2K_PADLIBS", kov::kernel::ObjectKind::Padstack, 3}};

// The explorer's naming rule for objects and libraries.
bool validName(const std::string& n) {
  // A name longer than 63 characters fails; an empty name passes, since the loop then has nothing
  // to reject.
  if (n.size() > 63) return false;
  for (char c : n) {
    // Upper-casing first lets lower-case letters through the same A-Z test; the cast to unsigned
    // char keeps toupper defined for every byte value.
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Accepted are letters, digits, blank, underscore, slash, dash, at sign and percent sign; one
    // other character rejects the whole name.
    if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || std::string(" _/-@%").find(u) != std::string::npos))
      return false;
  }
  return true;
}

// All objects of the library folder by kind and name, with the number of files per kind.
struct LibraryContents {
  // Indexed like kKinds; the map keeps names sorted, and if two files of one kind hold the same
  // name only the first loaded stays, since emplace does not replace.
  std::map<std::string, kov::kernel::LibObject> objects[4];
  // Counts each file with the kind's extension, including files that then fail to open.
  int files[4] = {0, 0, 0, 0};
};

// Opens each folder file whose extension names a kind, lists it and loads every entry; failures
// are recorded as non-fatal expectations and the file or entry is skipped, so one bad file does
// not hide the rest.
LibraryContents loadAll(const fs::path& libDir) {
  LibraryContents c;
  for (const auto& entry : fs::directory_iterator(libDir)) {
    const std::string ext = entry.path().extension().string();
    for (int k = 0; k < 4; ++k) {
      // The comparison is case-sensitive, so a ".part" file is neither counted nor loaded.
      if (ext != kKinds[k].ext) continue;
      ++c.files[k];
      std::string why;
      // Only part files open as element libraries; symbol, package and padstack files all open
      // with the symbol type, so the kind check below is what tells them apart.
      auto lib = kov::kernel::LibraryFile::open(entry.path().string(),
                                                k == 0 ? kov::kernel::LibType::Element : kov::kernel::LibType::Symbol,
                                                kov::kernel::LibraryFile::Mode::Read, &why);
      EXPECT_TRUE(lib) << entry.path() << ": " << why;
      if (!lib) continue;
      auto list = lib->list();
      EXPECT_TRUE(list) << entry.path();
      if (!list) continue;
      for (const kov::kernel::LibEntryInfo& info : *list) {
        auto obj = lib->load(info.name);
        EXPECT_TRUE(obj) << info.name;
        if (!obj) continue;
        // Catches an object stored under the wrong extension, e.g. a package inside a .SYMBOL
        // file.
        EXPECT_EQ(kov::kernel::kindOf(*obj), kKinds[k].kind) << info.name << " in " << entry.path();
        EXPECT_TRUE(validName(info.name)) << info.name;
        c.objects[k].emplace(info.name, std::move(*obj));
      }
    }
  }
  return c;
}

// Returns null both when the name is absent and when the stored variant holds a type other than T.
template <class T>
const T* find(const LibraryContents& c, int kind, const std::string& name) {
  auto it = c.objects[kind].find(name);
  return it == c.objects[kind].end() ? nullptr : std::get_if<T>(&it->second);
}

// ASSERTs inside this helper return from the helper only, so the library and design checks of the
// calling test still run.
void expectProfile(const fs::path& ws) {
  const IniSections ini = readIni(ws / "suite.ini");
  const std::string* libDir = iniValue(ini, "TAVRO2K", "LibDir");
  ASSERT_NE(libDir, nullptr);
  // LibDir must be the absolute, normalized path of the workspace's LIB folder, compared as paths
  // rather than as strings.
  EXPECT_EQ(fs::path(*libDir), fs::absolute(ws / "LIB").lexically_normal());
  for (const char* key : {"JobDir", "SysDir", "QRN3JobDir", "ZELcml", "ZELudn", "ZELmod", "ZELsbk", "ZELwrk"}) {
    const std::string* v = iniValue(ini, "TAVRO2K", key);
    ASSERT_NE(v, nullptr) << key;
    // rfind at position 0 is a prefix test: each folder must lie under the workspace, and the
    // trailing slash keeps a sibling such as "ws2" from passing for "ws".
    EXPECT_EQ(v->rfind(fs::absolute(ws).lexically_normal().string() + "/", 0), 0u) << key << "=" << *v;
  }
  // Dereferenced without a null check because the loop above already asserted that both keys
  // exist.
  EXPECT_TRUE(fs::is_directory(*iniValue(ini, "TAVRO2K", "JobDir")));
  EXPECT_TRUE(fs::is_directory(*iniValue(ini, "TAVRO2K", "SysDir")));
  ASSERT_NE(iniValue(ini, "INHOUSE", "Enabled"), nullptr);
  EXPECT_EQ(*iniValue(ini, "INHOUSE", "Enabled"), "0");

  for (const KindInfo& k : kKinds) {
    // Search sequences hold bare file names of libraries in the library folder.
    const auto seq = iniList(ini, k.section);
    EXPECT_GE(seq.size(), 3u) << k.section;
    for (const std::string& name : seq) {
      // A name with a folder part has a file name different from itself, so any path is rejected;
      // the bare name must then exist in LibDir.
      EXPECT_EQ(fs::path(name).filename().string(), name) << k.section;
      EXPECT_EQ(fs::path(name).extension().string(), k.ext) << name;
      EXPECT_TRUE(fs::is_regular_file(fs::path(*libDir) / name)) << name;
    }
    // System libraries: "name,number", by bare name or full path.
    const auto sys = iniList(ini, k.systemSection);
    EXPECT_GE(sys.size(), 1u) << k.systemSection;
    for (const std::string& entry : sys) {
      // Each entry must split at the comma into exactly two parts: "X.PART,12" passes, "X.PART,1a"
      // fails the digit check and "X.PART" fails the size assert.
      const auto parts = splitAt(entry, ",");
      ASSERT_EQ(parts.size(), 2u) << entry;
      EXPECT_FALSE(parts[1].empty());
      EXPECT_EQ(parts[1].find_first_not_of("0123456789"), std::string::npos) << entry;
      // Relative names resolve against LibDir; absolute ones are used as they stand.
      const fs::path p = fs::path(parts[0]).is_absolute() ? fs::path(parts[0]) : fs::path(*libDir) / parts[0];
      EXPECT_TRUE(fs::is_regular_file(p)) << entry;
      EXPECT_EQ(p.extension().string(), k.ext) << entry;
    }
  }

  // Option tables: "Number" stored with a leading blank, entries caption,value.
  const std::pair<const char*, size_t> kOptions[] = {{"EXPLORER GENERAL OPTIONS", 2},
                                                     {"EXPLORER PART OPTIONS", 12},
                                                     {"EXPLORER SYMBOL OPTIONS", 5},
                                                     {"EXPLORER PACKAGE OPTIONS", 4},
                                                     {"EXPLORER PADSTACK OPTIONS", 3}};
  // Each table's "Number" must equal its column count with a leading blank, e.g. " 12" for part
  // options, and keys "1" up to that count must each hold "caption,integer".
  for (auto [section, columns] : kOptions) {
    const std::string* number = iniValue(ini, section, "Number");
    ASSERT_NE(number, nullptr) << section;
    EXPECT_EQ(*number, " " + std::to_string(columns)) << section;
    for (size_t i = 1; i <= columns; ++i) {
      const std::string* entry = iniValue(ini, section, std::to_string(i));
      ASSERT_NE(entry, nullptr) << section << " " << i;
      const auto parts = splitAt(*entry, ",");
      ASSERT_EQ(parts.size(), 2u) << *entry;
      EXPECT_FALSE(parts[0].empty());
      EXPECT_NE(parts[0], "Undefined");
      // stoi throws when the value does not start with a number, so "Display Mode,abc" fails while
      // "Display Mode,0" passes.
      EXPECT_NO_THROW((void)std::stoi(parts[1])) << *entry;
    }
  }
  EXPECT_EQ(*iniValue(ini, "EXPLORER GENERAL OPTIONS", "1"), "Display Mode,0");
  EXPECT_EQ(*iniValue(ini, "EXPLORER GENERAL OPTIONS", "2"), "Items in Page,50");
}

// Symbols, package, pin map and padstacks of every element exist and agree.
void expectConsistentLibraries(const LibraryContents& c) {
  for (int k = 0; k < 4; ++k) EXPECT_GE(c.files[k], 3) << kKinds[k].ext;
  EXPECT_GT(c.objects[0].size(), 200u);  // fixed libraries plus 120 bulk elements
  // Symbols, packages and padstacks must split into exactly the count in kKinds, e.g. four for a
  // symbol; elements are checked below because their description starts with the package word.
  for (int k = 1; k < 4; ++k)
    for (const auto& [name, obj] : c.objects[k])
      EXPECT_EQ(splitAt(kov::kernel::descriptionOf(obj), kSep).size(), kKinds[k].descriptionFields) << name;

  // For each element the checks run in a chain: description fields, package lookup, the pin-to-pad
  // map, then every symbol pin must be mapped.
  for (const auto& [name, obj] : c.objects[0]) {
    const auto& e = std::get<kov::kernel::Element>(obj);
    SCOPED_TRACE(name);
    // Description: package word, blank, ten fields; field 10 lists the symbols.
    const size_t blank = e.description.find(' ');
    ASSERT_NE(blank, std::string::npos);
    EXPECT_EQ(e.description.substr(0, blank), e.package);
    const auto fields = splitAt(e.description.substr(blank + 1), kSep);
    ASSERT_EQ(fields.size(), 10u);
    std::string symbolField;
    // Field 10 is the symbol names joined by commas: {"S1","S2"} gives "S1,S2", and an element
    // without symbols expects an empty field.
    for (size_t i = 0; i < e.symbols.size(); ++i) symbolField += (i ? "," : "") + e.symbols[i];
    EXPECT_EQ(fields[9], symbolField);
    EXPECT_FALSE(fields[0].empty());

    const auto* package = find<kov::kernel::Package>(c, 2, e.package);
    ASSERT_NE(package, nullptr) << e.package;
    // Pins are keyed by unit index and pin number, since two units may share a pin number; pads
    // are keyed by name alone, since a pad may carry only one pin.
    std::set<std::pair<int, std::string>> mappedPins;
    std::set<std::string> mappedPads;
    for (const kov::kernel::PinPad& pp : e.pinPads) {
      // The index must lie in [0, symbols.size()) before it is compared with units below.
      ASSERT_GE(pp.symbolIndex, 0);
      ASSERT_LT(static_cast<size_t>(pp.symbolIndex), e.symbols.size());
      EXPECT_TRUE(mappedPins.emplace(pp.symbolIndex, pp.pin).second) << "pin " << pp.pin << " mapped twice";
      EXPECT_TRUE(mappedPads.insert(pp.pad).second) << "pad " << pp.pad << " mapped twice";
      bool padFound = false;
      // Linear scan of the package's pads; |= keeps padFound true once any name matches.
      for (const kov::kernel::Pad& pad : package->pads) padFound |= pad.name == pp.pad;
      EXPECT_TRUE(padFound) << "pad " << pp.pad;
    }
    // The reverse direction: every pin of every unit's symbol must be in the map, so a pin left
    // unmapped fails.
    for (size_t unit = 0; unit < e.symbols.size(); ++unit) {
      const auto* symbol = find<kov::kernel::Symbol>(c, 1, e.symbols[unit]);
      ASSERT_NE(symbol, nullptr) << e.symbols[unit];
      for (const kov::kernel::Pin& pin : symbol->pins)
        EXPECT_TRUE(mappedPins.count({static_cast<int>(unit), pin.number})) << e.symbols[unit] << " pin " << pin.number;
    }
    // Equal sizes also confirm that no pin-pad pair was a duplicate.
    EXPECT_EQ(mappedPins.size(), e.pinPads.size());
  }
  // Every package needs pads and graphic items, and each pad's padstack must exist in some
  // padstack library.
  for (const auto& [name, obj] : c.objects[2]) {
    const auto& p = std::get<kov::kernel::Package>(obj);
    EXPECT_FALSE(p.pads.empty()) << name;
    EXPECT_FALSE(p.items.empty()) << name;
    for (const kov::kernel::Pad& pad : p.pads)
      EXPECT_NE(find<kov::kernel::Padstack>(c, 3, pad.padstack), nullptr) << pad.padstack;
  }
}

// Loads design.json, checks the sheet tree and page numbers, then requires each element, symbol,
// package and padstack carried in the design to equal the library object of that name, field by
// field.
void expectDesignOfLibraryCopies(const fs::path& ws, const LibraryContents& c) {
  std::string why;
  const auto design = kov::kernel::loadDesign((ws / "design.json").string(), &why);
  ASSERT_TRUE(design) << why;
  ASSERT_GE(design->sheets.size(), 2u);
  // Sheet 0 is the root and has no parent.
  EXPECT_EQ(design->sheets[0].parent, -1);
  size_t childComponents = 0;
  for (size_t i = 0; i < design->sheets.size(); ++i) {
    const kov::kernel::Sheet& s = design->sheets[i];
    EXPECT_FALSE(s.pages.empty()) << s.name;
    // Only child sheets count, so a design whose components all sit on the root sheet fails below.
    if (i > 0) childComponents += s.components.size();
    for (const kov::kernel::SchComponent& comp : s.components) {
      // Page numbers are one-based and bounded by the sheet's page count.
      EXPECT_GE(comp.page, 1) << comp.ref;
      EXPECT_LE(static_cast<size_t>(comp.page), s.pages.size()) << comp.ref;
    }
  }
  EXPECT_GT(childComponents, 0u);
  EXPECT_FALSE(design->layout.empty());
  ASSERT_FALSE(design->elements.empty());
  for (const auto& e : design->elements) {
    const auto* lib = find<kov::kernel::Element>(c, 0, e.name);
    ASSERT_NE(lib, nullptr) << e.name;
    EXPECT_EQ(e, *lib);
  }
  for (const auto& s : design->symbols) {
    const auto* lib = find<kov::kernel::Symbol>(c, 1, s.name);
    ASSERT_NE(lib, nullptr) << s.name;
    EXPECT_EQ(s, *lib);
  }
  for (const auto& p : design->packages) {
    const auto* lib = find<kov::kernel::Package>(c, 2, p.name);
    ASSERT_NE(lib, nullptr) << p.name;
    EXPECT_EQ(p, *lib);
  }
  for (const auto& p : design->padstacks) {
    const auto* lib = find<kov::kernel::Padstack>(c, 3, p.name);
    ASSERT_NE(lib, nullptr) << p.name;
    EXPECT_EQ(p, *lib);
  }
}

// Checks the key files exist, then the profile, then loads LIB once and hands the same contents to
// both consistency checks.
TEST_F(KovlibTest, SampleWritesACompleteConsistentWorkspace) {
  const fs::path ws = sample("ws");
  for (const char* f : {"suite.ini", "design.json", "LIB/Parts.abd", "LIB/BULK.PART"})
    EXPECT_TRUE(fs::is_regular_file(ws / f)) << f;
  expectProfile(ws);
  const LibraryContents c = loadAll(ws / "LIB");
  expectConsistentLibraries(c);
  expectDesignOfLibraryCopies(ws, c);
}

// Maps each regular file's workspace-relative path to its bytes; LIB/Parts.abd is left out, so the
// database's bytes never take part in these comparisons.
std::map<std::string, std::string> snapshot(const fs::path& ws) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(ws)) {
    const std::string rel = fs::relative(entry.path(), ws).string();
    if (entry.is_regular_file() && rel != "LIB/Parts.abd") files[rel] = readBytes(entry.path());
  }
  return files;
}

// Seed 7 written twice must give equal bytes, a second run without --force is refused, and seed 8
// must change BULK.PART alone.
TEST_F(KovlibTest, SampleIsRepeatableAndTheSeedChangesTheBulkLibrary) {
  const fs::path a = sample("a", {"--seed", "7"});
  const auto first = snapshot(a);
  ASSERT_TRUE(first.count("suite.ini") && first.count("design.json") && first.count("LIB/BULK.PART"));

  // A folder that is not empty is refused and left as it was.
  RunResult refused = run({"sample", a.string(), "--seed", "7"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_FALSE(refused.err.empty());
  // The refused run must leave every compared file byte for byte as it was.
  EXPECT_EQ(snapshot(a), first);

  // The same seed again, in place: every byte the same.
  RunResult again = run({"sample", a.string(), "--seed", "7", "--force"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(snapshot(a), first);

  // Another seed: only the bulk library differs (the profile names its own folder).
  const auto other = snapshot(sample("b", {"--seed", "8"}));
  // Equal file counts, so a file written under only one seed fails here or at the lookup below.
  ASSERT_EQ(other.size(), first.size());
  for (const auto& [rel, bytes] : first) {
    // suite.ini holds absolute paths into its own folder, so it differs between "a" and "b" and is
    // skipped.
    if (rel == "suite.ini") continue;
    if (rel == "LIB/BULK.PART")
      EXPECT_NE(other.at(rel), bytes);
    else
      EXPECT_EQ(other.at(rel), bytes) << rel;
  }
}

// What `sample` reports is what it wrote: each library with its count (which
// `check` confirms), the rows of Parts.abd; the bulk library holds the number
// of elements asked for, each name once (a repeated draw gets a number).
TEST_F(KovlibTest, SampleReportsWhatItWroteAndEveryLibraryPassesCheck) {
  // Each count gets its own folder under tmp_, so the runs never see each other's files.
  for (const int elements : {0, 5, 300}) {
    SCOPED_TRACE(elements);
    const fs::path ws = tmp_ / ("ws" + std::to_string(elements));
    const RunResult written = run({"sample", ws.string(), "--elements", std::to_string(elements)});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    std::map<std::string, std::string> reported;  // file under LIB -> "N objects" / "N rows"
    for (const std::string& line : written.lines()) {
      const auto cols = splitTabs(line);
      // A report line has two tab-separated columns, the first starting with two blanks and
      // "LIB/"; substr(6) drops those six characters, so "  LIB/BULK.PART" becomes "BULK.PART".
      if (cols.size() == 2 && cols[0].rfind("  LIB/", 0) == 0) reported[cols[0].substr(6)] = cols[1];
    }
    ASSERT_EQ(reported.size(), 19u) << written.out;  // 18 libraries and Parts.abd
    EXPECT_EQ(reported.at("BULK.PART"), std::to_string(elements) + " objects");

    // The libraries go to check in the map's sorted order, so output line i belongs to check[i +
    // 1].
    std::vector<std::string> check{"check"};
    for (const auto& [file, what] : reported)
      if (file != "Parts.abd") check.push_back((ws / "LIB" / file).string());
    const RunResult checked = run(check);
    EXPECT_EQ(checked.exitCode, 0) << checked.out;
    const auto lines = checked.lines();
    // One output line per library; the minus one leaves out the verb.
    ASSERT_EQ(lines.size(), check.size() - 1);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string file = fs::path(check[i + 1]).filename().string();
      const std::string objects = reported.at(file);
      // The count is the report's text up to its first blank: "5 objects" gives "5", so the
      // expected line ends in "(5 objects)".
      EXPECT_EQ(lines[i], "OK " + check[i + 1] + " (" + objects.substr(0, objects.find(' ')) + " objects)");
    }

    const RunResult rows = run({"db", "rows", "--workspace", ws.string()});
    ASSERT_EQ(rows.exitCode, 0) << rows.err;
    // The rows output has one line more than there are rows, so 43 lines must match "42 rows".
    EXPECT_EQ(std::to_string(rows.lines().size() - 1) + " rows", reported.at("Parts.abd"));

    const RunResult bulk = run({"list", (ws / "LIB/BULK.PART").string(), "--all"});
    ASSERT_EQ(bulk.exitCode, 0) << bulk.err;
    std::set<std::string> names, upper;
    // The first line is skipped; column 1 of every other line is an object name.
    for (size_t i = 1; i < bulk.lines().size(); ++i) names.insert(splitTabs(bulk.lines()[i]).at(1));
    for (const std::string& n : names) {
      std::string u = n;
      for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      upper.insert(u);
    }
    // names is a set, so its size reaches the requested count only if every listed name is
    // distinct.
    EXPECT_EQ(names.size(), static_cast<size_t>(elements));
    // Equal sizes after upper-casing mean no two names differ only in case.
    EXPECT_EQ(upper.size(), names.size());
    size_t numbered = 0;
    for (const std::string& n : names) {
      const size_t dash = n.rfind('-');
      // Skips names with no dash or with anything but digits after the last dash; a trailing dash
      // with nothing after it also counts as numbered, since an empty tail holds no non-digit.
      if (dash == std::string::npos || n.find_first_not_of("0123456789", dash + 1) != std::string::npos) continue;
      // Only a repeated draw ends in "-" and digits: its first draw is there too.
      EXPECT_TRUE(names.count(n.substr(0, dash))) << n;
      ++numbered;
    }
    // Three hundred draws from a dozen LED names repeat some.
    if (elements == 300) {
      EXPECT_GT(numbered, 0u);
    }
  }
}

// With zero elements the bulk library lists as "0" and checks as holding no objects, and a
// negative count is refused with exit code 2.
TEST_F(KovlibTest, SampleWithoutBulkElementsWritesAnEmptyBulkLibrary) {
  const fs::path ws = sample("ws", {"--elements", "0"});
  const std::string bulk = (ws / "LIB/BULK.PART").string();
  RunResult list = run({"list", bulk, "--all"});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  // The count line alone, with no name lines after it.
  EXPECT_EQ(list.out, "0\n");
  RunResult check = run({"check", bulk});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.out, "OK " + bulk + " (0 objects)\n");
  EXPECT_EQ(run({"sample", (tmp_ / "neg").string(), "--elements", "-1"}).exitCode, 2);
}

// Every file under the workspace with its bytes, temporaries included.
std::map<std::string, std::string> everyFile(const fs::path& ws) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(ws))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), ws).string()] = readBytes(entry.path());
  return files;
}

// --force used to delete the old files (Parts.abd first of all) before the new
// ones were built, so a build that failed lost them.
TEST_F(KovlibTest, ForcedSampleThatFailsLeavesTheOldWorkspace) {
  // Five elements first, so the later forty-element run writes different bytes and a replaced file
  // can be told apart.
  const fs::path ws = sample("ws", {"--elements", "5"});
  // A folder holds the design file's name, so the build fails after the
  // libraries and the database.
  fs::remove(ws / "design.json");
  fs::create_directories(ws / "design.json" / "kept");
  // Taken after the folder is planted; the folder itself and its empty "kept" subfolder add no
  // entry, since only regular files are collected.
  const auto before = everyFile(ws);
  const std::vector<std::string> args{"sample", ws.string(), "--elements", "40", "--force"};

  RunResult failed = run(args);
  EXPECT_NE(failed.exitCode, 0);
  EXPECT_NE(failed.err.find("design.json"), std::string::npos) << failed.err;
  // The failed forced run must leave every file, Parts.abd included, exactly as before and add
  // none.
  EXPECT_EQ(everyFile(ws), before);

  // With the name free the same request replaces the files and leaves nothing beside them.
  fs::remove_all(ws / "design.json");
  RunResult replaced = run(args);
  ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
  const auto after = everyFile(ws);
  // The expected set is the old files plus design.json, which "before" lacked while a folder held
  // that name; any extra file left by the build would make the sets differ.
  std::set<std::string> names, expectedNames{"design.json"};
  for (const auto& [rel, bytes] : after) names.insert(rel);
  for (const auto& [rel, bytes] : before) expectedNames.insert(rel);
  EXPECT_EQ(names, expectedNames);
  // Both the database and the bulk library must really be rewritten for the new count.
  EXPECT_NE(after.at("LIB/Parts.abd"), before.at("LIB/Parts.abd"));
  EXPECT_NE(after.at("LIB/BULK.PART"), before.at("LIB/BULK.PART"));
}

}  // namespace
}  // namespace kovlib_test
