// The sample's Parts.abd holds one row per element with simulation data.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <optional>
#include <set>

#include "KovlibTestSupport.h"
#include "kernel/LibraryFile.h"

namespace kovlib_test {
namespace {

namespace fs = std::filesystem;

using Row = std::vector<std::optional<std::string>>;  // the 16 columns as text; nullopt for NULL

// The 16 column names in the order a Row holds them and the SELECT reads them, so a column index
// is also a Row index; 13 is ZelModel, and 14 and 15 are the SSQ flags.
const char* const kColumns[] = {"Name",           "Library",    "FullName", "Symbol",       "Package",   "PackageType",
                                "Manufacturer",   "Technology", "Type",     "ExtIndexCode", "MMSimCode", "ZelSimRef",
                                "ZelElementCode", "ZelModel",   "SSQOn",    "SSQNum"};

// True when v is empty or is entry repeated one to five times, joined by commas: for "None", both
// "None" and "None,None" match, but "None,X" does not.
bool placeholder(const std::string& v, const std::string& entry) {
  std::string list = entry;
  for (int i = 0; i < 5; ++i, list += "," + entry)
    if (v == list) return true;
  return v.empty();
}

// A string of spaces only ends up empty, because the first erase clears it and npos + 1 wraps to 0
// in the second.
std::string upperTrim(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The row an element must have, or nullopt when it carries no simulation data.
std::optional<Row> expectedRow(const kov::kernel::LibEntryInfo& e, const std::string& library,
                               const std::vector<std::string>& devlibs) {
  // The package is the text before the first blank; the rest is split at the two-byte separator
  // and padded to ten fields, so missing fields read as empty.
  const std::string& d = e.description;
  const size_t blank = d.find(' ');
  const std::string package = blank == std::string::npos ? upperTrim(d) : d.substr(0, blank);
  auto f = splitAt(blank == std::string::npos ? d : d.substr(blank + 1), "\xC2\x80");
  f.resize(10);
  // An element gets a row only if field 8 or field 7 holds real data; a field that is only a
  // placeholder is stored as empty text.
  const bool code = !placeholder(f[8], "None"), mm = !placeholder(f[7], "0");
  if (!code && !mm) return std::nullopt;
  if (!code) f[8].clear();
  if (!mm) f[7].clear();
  std::optional<std::string> model;
  // The model is the first letter of the upper-cased code, for example " abc " gives "A"; an empty
  // or NONE code leaves it nullopt, which the database holds as NULL.
  if (!placeholder(upperTrim(f[8]), "NONE")) model = upperTrim(f[8]).substr(0, 1);
  int on = 0, num = 0;
  // The flags come from the first DEVLIBS entry that matches the library, ignoring case and
  // spaces: the third entry gives 1 and 3, and a library not listed gives 0 and 0.
  for (size_t i = 0; i < devlibs.size(); ++i)
    if (upperTrim(devlibs[i]) == upperTrim(library)) {
      on = 1, num = static_cast<int>(i + 1);
      break;
    }
  return Row{e.name,
             library,
             f[0],
             f[9],
             package,
             f[6],
             f[3],
             f[5],
             f[4],
             f[1],
             f[7],
             f[2],
             f[8],
             model,
             std::to_string(on),
             std::to_string(num)};
}

TEST_F(KovlibTest, PartsDatabaseHoldsTheElementsWithSimulationData) {
  const fs::path ws = sample("ws");
  const std::vector<std::string> devlibs = iniList(readIni(ws / "suite.ini"), "DEVLIBS");
  ASSERT_FALSE(devlibs.empty());

  std::map<std::pair<std::string, std::string>, Row> expected;
  size_t withoutData = 0;
  std::set<std::string> libraries;
  // The expected rows are built from every .PART library, read directly and keyed by element name
  // and library file.
  for (const auto& entry : fs::directory_iterator(ws / "LIB")) {
    if (entry.path().extension() != ".PART") continue;
    const std::string file = entry.path().filename().string();
    auto lib = kov::kernel::LibraryFile::open(entry.path().string(), kov::kernel::LibType::Element,
                                              kov::kernel::LibraryFile::Mode::Read);
    ASSERT_TRUE(lib) << file;
    const auto objects = lib->list();
    ASSERT_TRUE(objects) << file;
    for (const kov::kernel::LibEntryInfo& e : *objects) {
      if (auto row = expectedRow(e, file, devlibs)) {
        expected.emplace(std::make_pair(e.name, file), *row);
        libraries.insert(file);
      } else {
        ++withoutData;
      }
    }
  }
  // The sample covers both cases and libraries in and outside the search sequence.
  EXPECT_GT(withoutData, 0u);
  EXPECT_GE(libraries.size(), 4u);
  EXPECT_TRUE(libraries.count("BULK.PART"));

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((ws / "LIB/Parts.abd").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string sql = "SELECT ";
  // The columns are selected in kColumns order, so result column i fills Row index i.
  for (size_t i = 0; i < 16; ++i) sql += std::string(i ? ", " : "") + kColumns[i];
  sql += " FROM PartFields";
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  std::map<std::pair<std::string, std::string>, Row> actual;
  size_t rows = 0, outsideSequence = 0, withoutModel = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++rows;
    Row r;
    for (int i = 0; i < 16; ++i) {
      const auto* t = sqlite3_column_text(stmt, i);
      r.push_back(t ? std::optional<std::string>(reinterpret_cast<const char*>(t)) : std::nullopt);
    }
    // SSQOn and SSQNum must be stored as integers, even though they are compared as text.
    EXPECT_EQ(sqlite3_column_type(stmt, 14), SQLITE_INTEGER);
    EXPECT_EQ(sqlite3_column_type(stmt, 15), SQLITE_INTEGER);
    outsideSequence += r[14] == "0";
    withoutModel += !r[13].has_value();
    actual.emplace(std::make_pair(*r[0], *r[1]), r);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  // A duplicated name and library pair is dropped by emplace, so any extra row shows up here.
  EXPECT_EQ(rows, actual.size()) << "one row per element";
  EXPECT_GT(outsideSequence, 0u);
  EXPECT_GT(withoutModel, 0u);
  // Equal sizes plus every expected key being found mean both sets hold exactly the same elements.
  ASSERT_EQ(actual.size(), expected.size());
  for (const auto& [key, row] : expected) {
    auto it = actual.find(key);
    ASSERT_NE(it, actual.end()) << key.first << " in " << key.second;
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(it->second[i], row[i]) << key.first << " column " << kColumns[i];
  }
}

}  // namespace
}  // namespace kovlib_test
