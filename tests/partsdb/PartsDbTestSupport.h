#pragma once
// A library folder with a Parts.abd made from the schema, the kernel stand-in
// with a design open (wrapped for fault injection), the scripted desktop and
// the parts database over them; readers of the table through a connection of
// the test's own.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "kernel/FaultKernel.h"
#include "kernel/LibraryFile.h"
#include "kernel/RealKernel.h"
#include "partsdb/PartsDatabase.h"
#include "testsupport/ExplorerParts.h"
#include "testsupport/ScriptedDesktop.h"
#include "testsupport/TempFolder.h"

namespace kov::test {

namespace fs = std::filesystem;

// A row as text, by column order of the table; nullopt for NULL.
using DbRow = std::vector<std::optional<std::string>>;

// Ten fields naming the element; field 8 and 9 given, field 9 by default a
// code "zec-" + name.
inline std::string elementText(const std::string& name, const std::string& mm = "mm",
                               const std::optional<std::string>& code = std::nullopt) {
  return kernel::elementDescription(
      "0603", {name + " full", "ext", "zsr", "Acme", "RES", "SMD", "CHIP", mm, code.value_or("zec-" + name), "RSYM"});
}

inline kernel::Element element(const std::string& name, const std::string& description) {
  kernel::Element e;
  e.name = name;
  e.description = description;
  e.symbols = {"RSYM"};
  e.package = "0603";
  return e;
}

// A connection of the test's own, beside the explorer's.
class TestConnection {
 public:
  explicit TestConnection(const fs::path& file) {
    if (sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "cannot open " << file;
  }
  ~TestConnection() { sqlite3_close(db_); }
  TestConnection(const TestConnection&) = delete;
  TestConnection& operator=(const TestConnection&) = delete;

  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (error ? error : "?");
      sqlite3_free(error);
    }
  }
  std::vector<DbRow> query(const std::string& sql) {
    std::vector<DbRow> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      DbRow row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const auto* text = sqlite3_column_text(stmt, i);
        row.push_back(text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt);
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

class PartsDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel::LibraryFile::setSyncWrites(false);
    libDir = dir / "lib";
    fs::create_directories(libDir);
    iniPath = dir / "suite.ini";
    TempFolder::writeFile(iniPath, "[Tavro2K]\nLibDir=" + libDir.string() + "\n");
    real.E_SetString("IniFile", iniPath.string());
    real.E_SetString("PRODUCT_NAME", "TavroCAD");
    ctx = std::make_unique<ExplorerParts>(kernel, desktop, support::UserSettings(dir / "user"));
    ctx->services.profile.setIniFile(iniPath.string());
    ctx->settings.dirs.LibDir = libDir.string();
    ctx->link.NotifyClass = [this](std::string& module, std::string& command) {
      commands.push_back(module + ":" + command);
    };
    parts = std::make_unique<partsdb::PartsDatabase>(ctx->services, ctx->presentation, ctx->link, ctx->settings);
    // A locked database fails fast in tests.
    parts->setBusyTimeout(50);
  }

  fs::path databaseFile() const { return libDir / "Parts.abd"; }

  // Parts.abd as a new sample has it.
  void createDatabase() {
    TempFolder::writeFile(databaseFile(), "");
    TestConnection(databaseFile()).exec(std::string(partsdb::PartFieldsSchema()));
  }

  // Parts.abd as explorers before the case rules wrote it: user_version 1 with
  // the unique index, or 0 without it; Name and Library compared with case.
  void createOldDatabase(int version) {
    TempFolder::writeFile(databaseFile(), "");
    std::string columns;
    for (const char* c : {"Name", "Library", "FullName", "Symbol", "Package", "PackageType", "Manufacturer",
                          "Technology", "Type", "ExtIndexCode", "MMSimCode", "ZelSimRef", "ZelElementCode", "ZelModel"})
      columns += std::string(c) + " TEXT, ";
    TestConnection db(databaseFile());
    db.exec("CREATE TABLE PartFields (" + columns + "SSQOn INTEGER, SSQNum INTEGER)");
    if (version >= 1) db.exec("CREATE UNIQUE INDEX PartFieldsLibraryName ON PartFields (Library, Name)");
    db.exec("PRAGMA user_version = " + std::to_string(version));
  }
  // A single value of the test's own query.
  std::string single(const std::string& sql) {
    const auto found = TestConnection(databaseFile()).query(sql);
    return found.empty() || found[0].empty() ? std::string("<none>") : found[0][0].value_or("<null>");
  }
  std::string userVersion() { return single("PRAGMA user_version"); }

  // Rows as the explorer writes them: every column, sorted by library and name.
  std::vector<DbRow> rows(const std::string& where = "1") {
    return TestConnection(databaseFile())
        .query(
            "SELECT Name, Library, FullName, Symbol, Package, PackageType, Manufacturer, Technology, Type, "
            "ExtIndexCode, MMSimCode, ZelSimRef, ZelElementCode, ZelModel, SSQOn, SSQNum FROM PartFields WHERE " +
            where + " ORDER BY Library, Name, rowid");
  }
  // Name and library of every row, "Name@Library", sorted.
  std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (const DbRow& r : rows()) out.push_back(r[0].value_or("<null>") + "@" + r[1].value_or("<null>"));
    return out;
  }
  // One row with every text column given by a test.
  void insertRow(const std::string& name, const std::string& library, const std::string& fullName = "old",
                 int ssqOn = 0, int ssqNum = 0) {
    TestConnection(databaseFile())
        .exec("INSERT INTO PartFields (Name, Library, FullName, ZelModel, SSQOn, SSQNum) VALUES (" + quoted(name) +
              ", " + quoted(library) + ", " + quoted(fullName) + ", 'Q', " + std::to_string(ssqOn) + ", " +
              std::to_string(ssqNum) + ")");
  }
  static std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  }

  // The design holds the elements; the kernel's device number of one of them.
  void openDesign(const std::vector<kernel::Element>& elements) {
    kernel::DesignData design;
    design.name = "board";
    design.sheets = {kernel::Sheet{"TOP", -1, {"Page1"}, {}}};
    design.elements = elements;
    ASSERT_GT(real.openDesign(design), 0);
  }
  int32_t device(const std::string& name) {
    const int32_t map = real.DB_DeviceMap();
    int32_t position = real.OM_GetFirst(map);
    const int32_t found = real.OM_SearchName(map, position, name);
    EXPECT_GT(found, 0) << name;
    return found;
  }

  void writeLibrary(const std::string& fileName, const std::vector<kernel::Element>& elements) {
    auto lib = kernel::LibraryFile::open((libDir / fileName).string(), kernel::LibType::Element,
                                         kernel::LibraryFile::Mode::Write);
    ASSERT_NE(lib, nullptr) << fileName;
    std::vector<kernel::LibObject> objects(elements.begin(), elements.end());
    if (!objects.empty()) {
      ASSERT_TRUE(lib->saveMany(objects)) << fileName;
    }
  }

  void setSearchSequence(const std::vector<std::string>& files) {
    ctx->settings.libraryLists[0].entries = {std::string()};
    for (const std::string& f : files) ctx->settings.libraryLists[0].entries.push_back(f);
    ctx->settings.libraryLists[0].count = static_cast<int32_t>(files.size());
  }

  int broadcasts() const {
    int n = 0;
    for (const std::string& c : commands) n += c == "KOVEXPLR:All,CLOSE_ACCESS";
    return n;
  }

  TempFolder dir;
  fs::path libDir;
  fs::path iniPath;
  kernel::RealKernel real;
  kernel::FaultKernel kernel{real};
  ScriptedDesktop desktop;
  std::unique_ptr<ExplorerParts> ctx;
  std::unique_ptr<partsdb::PartsDatabase> parts;
  std::vector<std::string> commands;
};

}  // namespace kov::test
