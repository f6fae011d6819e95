#pragma once
// Shared pieces of the catalogue tests: a fresh folder per test with a library
// folder and a suite profile, a kernel with a design open (wrapped for fault
// injection), the scripted desktop, the explorer context, a set of controls
// and the catalogue over them, and writers of small libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CatalogueControls.h"
#include "catalogue/ExplorerCatalogue.h"
#include "host/Commands.h"
#include "kernel/FaultKernel.h"
#include "kernel/LibraryFile.h"
#include "kernel/RealKernel.h"
#include "testsupport/ExplorerParts.h"
#include "testsupport/ScriptedDesktop.h"
#include "testsupport/TempFolder.h"

namespace kov::test {

namespace fs = std::filesystem;

inline void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

// "E0001" ...: names whose sorted order is their number order.
inline std::string numberedName(const std::string& prefix, int i) {
  std::string digits = std::to_string(i);
  return prefix + std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
}

// Ten element fields whose texts tell which field and element they are.
inline std::vector<std::string> elementFields(const std::string& name) {
  return {name + " full", "ext-" + name, "zsr-" + name, "Acme",        "RES",
          "SMD",          "CHIP",        "mm-" + name,  "zec-" + name, "RSYM"};
}

inline kernel::Element sampleElement(const std::string& name) {
  kernel::Element e;
  e.name = name;
  e.description = kernel::elementDescription("0603", elementFields(name));
  e.symbols = {"RSYM"};
  e.package = "0603";
  return e;
}

// One sheet with two pages and a second sheet below it.
inline kernel::DesignData twoSheetDesign() {
  kernel::DesignData design;
  design.name = "board";
  design.sheets = {kernel::Sheet{"TOP", -1, {"Page1", "Page2"}, {}}, kernel::Sheet{"SUB", 0, {"Page1"}, {}}};
  return design;
}

// The scripted desktop, with a look at the explorer whenever a message box shows.
class CatalogueDesktop : public ScriptedDesktop {
 public:
  std::function<void()> onMessageBox;
  int messageBox(const std::string& prompt, int32_t flags, const std::string& title) override {
    if (onMessageBox) onMessageBox();
    return test::ScriptedDesktop::messageBox(prompt, flags, title);
  }
};

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel::LibraryFile::setSyncWrites(false);
    libDir = dir / "lib";
    iniPath = dir / "suite.ini";
    fs::create_directories(libDir);
    writeProfile("");
    real.E_SetString("IniFile", iniPath.string());
    real.E_SetString("PRODUCT_NAME", "TavroCAD");
    ASSERT_GT(real.openDesign(twoSheetDesign()), 0);
    ctx = std::make_unique<test::ExplorerParts>(kernel, desktop, support::UserSettings(dir / "user"));
    ctx->services.profile.setIniFile(iniPath.string());
    ctx->settings.dirs.LibDir = libDir.string();
    ctx->presentation.explorerTitle = "Library Explorer";
    catalogue = std::make_unique<catalogue::ExplorerCatalogue>(ctx->services, ctx->settings, ctx->presentation,
                                                               ctx->link, controls.refs());
    catalogue->WireEvents();
    catalogue->hooks.ShowPrevw = [this] { ++previews; };
  }

  void TearDown() override {
    catalogue.reset();
    ctx.reset();
  }

  // The suite profile: the library directory and the given extra sections.
  void writeProfile(const std::string& extra) {
    writeText(iniPath, "[Tavro2K]\nLibDir=" + libDir.string() + "\n" + extra);
  }
  // Re-reads options and system libraries from the profile.
  void reloadProfile() {
    catalogue->LoadExplorerOptions();
    catalogue->FillSyslibs();
  }

  void writeLibrary(const std::string& fileName, kernel::LibType type, const std::vector<kernel::LibObject>& objects) {
    auto lib = kernel::LibraryFile::open((libDir / fileName).string(), type, kernel::LibraryFile::Mode::Write);
    ASSERT_NE(lib, nullptr) << fileName;
    if (!objects.empty()) {
      ASSERT_TRUE(lib->saveMany(objects)) << fileName;
    }
  }
  // An element library of `count` elements named E00001 ...
  void writeElements(const std::string& fileName, int count) {
    std::vector<kernel::LibObject> objects;
    for (int i = 1; i <= count; ++i) objects.emplace_back(sampleElement(numberedName("E", i)));
    writeLibrary(fileName, kernel::LibType::Element, objects);
  }

  std::string libPath(const std::string& fileName) const { return (libDir / fileName).string(); }

  // What the list shows.
  std::vector<std::string> itemTexts() const {
    std::vector<std::string> texts;
    for (const auto& item : controls.lvwLibList.items()) texts.push_back(item->text());
    return texts;
  }
  std::vector<std::string> itemKeys() const {
    std::vector<std::string> keys;
    for (const auto& item : controls.lvwLibList.items()) keys.push_back(item->key());
    return keys;
  }
  std::vector<std::string> columnCaptions() const {
    std::vector<std::string> captions;
    for (const auto& column : controls.lvwLibList.columns()) captions.push_back(column.caption);
    return captions;
  }
  std::string status() const { return controls.staMessage.panelText("MSG1"); }
  bool busy() { return host::IsModuleBusy(ctx->services, host::kModuleExplorer); }
  catalogue::ExplorerView& view() { return catalogue->view; }

  // Lists the library as a click on its node would.
  void clickKey(const std::string& key) { catalogue->NodeClick(key); }

  TempFolder dir;
  fs::path libDir;
  fs::path iniPath;
  kernel::RealKernel real;
  kernel::FaultKernel kernel{real};
  CatalogueDesktop desktop;
  std::unique_ptr<test::ExplorerParts> ctx;
  catalogue::OwnedCatalogueControls controls;
  std::unique_ptr<catalogue::ExplorerCatalogue> catalogue;
  int previews = 0;
};

}  // namespace kov::test
