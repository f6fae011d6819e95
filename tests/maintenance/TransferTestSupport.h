#pragma once
// The transfer over the catalogue of a library folder: element libraries
// A.PART (E1..E3) and B.PART (old E2), symbol libraries S1.SYMBOL (G1, G2) and
// S2.SYMBOL, an open design with elements PE1 (used on a sheet) and PE2, a
// host that answers "KOVWINXP,DROP,KOVEXPLR" with the uploaded records, scripted
// answers of the four-button box and of the Yes/No question.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CatalogueTestSupport.h"
#include "catalogue/ProjectUsage.h"
#include "host/MessageBox.h"
#include "maintenance/LibraryOperations.h"
#include "maintenance/Transfer.h"
#include "partsdb/PartFields.h"
#include "partsdb/PartsDatabase.h"
#include "partsdb/PartsDbTestSupport.h"

namespace kov::test {

inline constexpr int32_t kPartFormat = 501;
inline constexpr int32_t kSymbolFormat = 502;

inline kernel::Symbol symbolNamed(const std::string& name, const std::string& description = "d") {
  return kernel::Symbol{name, description, {}, {}};
}

// An element whose package tells which copy it is.
inline kernel::Element elementIn(const std::string& name, const std::string& package) {
  kernel::Element e = sampleElement(name);
  e.package = package;
  return e;
}

class TransferTest : public CatalogueTest {
 protected:
  // Parts.abd in the library folder with the table and the rows `insert` adds.
  void createPartsDatabase(const std::string& insert) {
    TempFolder::writeFile(libDir / "Parts.abd", "");
    TestConnection(libDir / "Parts.abd").exec(std::string(partsdb::PartFieldsSchema()));
    TestConnection(libDir / "Parts.abd").exec(insert);
  }
  void SetUp() override {
    CatalogueTest::SetUp();
    writeLibrary("A.PART", kernel::LibType::Element,
                 {elementIn("E1", "NEW"), elementIn("E2", "NEW"), elementIn("E3", "NEW")});
    writeLibrary("B.PART", kernel::LibType::Element, {elementIn("E2", "OLD")});
    writeLibrary("S1.SYMBOL", kernel::LibType::Symbol, {symbolNamed("G1", "new"), symbolNamed("G2", "new")});
    writeLibrary("S2.SYMBOL", kernel::LibType::Symbol, {symbolNamed("G9")});
    kernel::DesignData design = twoSheetDesign();
    design.elements = {elementIn("PE1", "PRJ"), elementIn("PE2", "PRJ")};
    design.symbols = {symbolNamed("PSYM")};
    design.sheets[1].components = {kernel::SchComponent{"R1", "PE1", "RSYM", 0, 0, 0}};
    ASSERT_GT(real.openDesign(design), 0);
    catalogue->InitExplorer();

    ctx->link.clipboardFormats = {kPartFormat, kSymbolFormat, 503, 504};
    // The main application runs (its state record is set) and answers drop requests.
    real.E_SetString("KOVWINXP", "Tavro2K,0,0,0,0");
    ctx->link.NotifyClass = [this](std::string& module, std::string& command) {
      sent.push_back(module + " " + command);
      if (module == "KOVWINXP" && command == "KOVWINXP,DROP,KOVEXPLR") ctx->link.dropData = ctx->link.dropResults;
    };
    ctx->link.UploadDropData = [this] { ++uploads; };
    ctx->presentation.fourButtonBox = [this](const std::string& prompt, int32_t, const std::string& title) {
      asked.push_back(title + ": " + prompt);
      if (answers.empty()) return host::kIdNo;
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    };
    ctx->services.profile.setAsker(
        [this](const std::string& text, const std::string& title) { return desktop.question(text, title); });
    parts = std::make_unique<partsdb::PartsDatabase>(ctx->services, ctx->presentation, ctx->link, ctx->settings);
    operations = std::make_unique<maintenance::LibraryOperations>(ctx->services, ctx->presentation);
    transfer = std::make_unique<maintenance::Transfer>(ctx->services, ctx->presentation, ctx->link, ctx->settings,
                                                       *catalogue, *operations, *parts);
  }

  void TearDown() override {
    transfer.reset();
    operations.reset();
    parts.reset();
    CatalogueTest::TearDown();
  }

  kernel::LibType typeOf(const std::string& file) const {
    return file.ends_with(".PART") ? kernel::LibType::Element : kernel::LibType::Symbol;
  }
  // The names a library holds, sorted.
  std::vector<std::string> names(const std::string& file) const {
    std::vector<std::string> out;
    auto lib = kernel::LibraryFile::open(libPath(file), typeOf(file), kernel::LibraryFile::Mode::Read);
    if (!lib) return out;
    for (const kernel::LibEntryInfo& entry : lib->list().value_or(std::vector<kernel::LibEntryInfo>{}))
      out.push_back(entry.name);
    return out;
  }
  // Which copy of an element a library holds ("NEW", "OLD", "PRJ"), "" without it.
  std::string copyOf(const std::string& file, const std::string& name) const {
    auto lib = kernel::LibraryFile::open(libPath(file), typeOf(file), kernel::LibraryFile::Mode::Read);
    if (!lib) return {};
    const std::optional<kernel::LibObject> object = lib->load(name);
    if (!object) return {};
    if (const auto* e = std::get_if<kernel::Element>(&*object)) return e->package;
    if (const auto* s = std::get_if<kernel::Symbol>(&*object)) return s->description;
    return "?";
  }
  bool inDesign(int kind, const std::string& name) { return catalogue::findInProject(real, kind, name) > 0; }

  EXP_SEARCHRESULT record(const std::string& name, const std::string& file) const {
    return EXP_SEARCHRESULT{0, name, file.empty() ? std::string() : libPath(file)};
  }
  void run(const std::vector<EXP_SEARCHRESULT>& records, const std::string& target, int kind, int mode) {
    ctx->link.dropData = records;
    transfer->OLESaveToLib(libPath(target), kind, mode);
  }
  std::vector<std::string> prompts() const {
    std::vector<std::string> out;
    for (const auto& box : desktop.messageBoxes) out.push_back(box.prompt);
    return out;
  }

  // A library file with exactly these objects.
  void replaceLibrary(const std::string& fileName, const std::vector<kernel::LibObject>& objects) {
    fs::remove(libDir / fileName);
    writeLibrary(fileName, typeOf(fileName), objects);
  }

  // Lists a library as a click on its node does and selects the list items with these texts.
  void listAndSelect(const std::string& key, const std::vector<std::string>& texts) {
    selectNode(key);
    clickKey(key);
    std::vector<controls::ListItem*> selected;
    for (const auto& item : controls.lvwLibList.items())
      for (const std::string& text : texts)
        if (item->text() == text) selected.push_back(item.get());
    controls.lvwLibList.setSelection(selected, selected.empty() ? nullptr : selected.front());
  }
  void selectNode(const std::string& key) { controls.treLibTree.select(controls.treLibTree.find(key)); }

  std::vector<std::string> sent;
  int uploads = 0;
  std::deque<int> answers;
  std::vector<std::string> asked;
  std::unique_ptr<partsdb::PartsDatabase> parts;
  std::unique_ptr<maintenance::LibraryOperations> operations;
  std::unique_ptr<maintenance::Transfer> transfer;
};

}  // namespace kov::test
