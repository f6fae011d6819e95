#pragma once
// A fresh folder with a suite profile per test, a kernel, the scripted
// desktop and an explorer context reading that profile.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/ExplorerOptions.h"
#include "kernel/RealKernel.h"
#include "testsupport/ExplorerParts.h"
#include "testsupport/ScriptedDesktop.h"
#include "testsupport/TempFolder.h"

namespace kov::dialogs {

class OptionsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    iniPath = (folder / "suite.ini").string();
    kernel.E_SetString("PRODUCT_NAME", "TavroCAD");
    kernel.E_SetString("IniFile", iniPath);
    ctx = std::make_unique<test::ExplorerParts>(kernel, desktop, support::UserSettings((folder / "user").string()));
    ctx->services.profile.setIniFile(iniPath);
  }

  void writeProfile(const std::string& text) { test::TempFolder::writeFile(iniPath, text); }
  std::string fileText() const { return test::TempFolder::readFile(iniPath); }
  std::string key(std::string_view section, std::string_view name) const {
    return ctx->services.profile.read(section, name, "<missing>");
  }

  test::TempFolder folder;
  std::string iniPath;
  kernel::RealKernel kernel;
  test::ScriptedDesktop desktop;
  std::unique_ptr<test::ExplorerParts> ctx;
};

// Column tables of the given lengths, entry i captioned "C<kind><i>",
// entries alternately shown (1) and hidden (0); the general table as given.
inline host::ExplorerOptions SampleOptions(std::array<int, 4> lengths, int32_t displayMode, int32_t itemsPerPage) {
  host::ExplorerOptions options;
  for (std::size_t kind = 0; kind < 4; ++kind) {
    for (int i = 1; i <= lengths[kind]; ++i) {
      options.columns[kind].push_back({"C" + std::to_string(kind) + std::to_string(i), i % 2});
    }
  }
  options.general = {{"Display Mode", displayMode}, {"Items in Page", itemsPerPage}};
  return options;
}

}  // namespace kov::dialogs
