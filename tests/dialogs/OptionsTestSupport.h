#pragma once
// A fresh folder with a suite profile per test, a kernel, the scripted
// desktop and an explorer context reading that profile.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/ExplorerOptions.h"
#include "testsupport/ScriptedDesktop.h"
#include "testsupport/ExplorerParts.h"
#include "kernel/RealKernel.h"
#include "testsupport/TempFolder.h"

namespace kov::test {

class OptionsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    iniPath = (folder / "suite.ini").string();
    kernel.E_SetString("PRODUCT_NAME", "TavroCAD");
    kernel.E_SetString("IniFile", iniPath);
    ctx = std::make_unique<ExplorerParts>(kernel, desktop, UserSettings((folder / "user").string()));
    ctx->services.profile.setIniFile(iniPath);
  }

  void writeProfile(const std::string& text) { TempFolder::writeFile(iniPath, text); }
  std::string key(std::string_view section, std::string_view name) const {
    return ctx->services.profile.read(section, name, "<missing>");
  }

  TempFolder folder;
  std::string iniPath;
  RealKernel kernel;
  ScriptedDesktop desktop;
  std::unique_ptr<ExplorerParts> ctx;
};

// Column tables of the given lengths, entry i captioned "C<kind><i>",
// entries alternately shown (1) and hidden (0); the general table as given.
inline ExplorerOptions SampleOptions(std::array<int, 4> lengths, int32_t displayMode, int32_t itemsPerPage) {
  ExplorerOptions options;
  for (std::size_t kind = 0; kind < 4; ++kind) {
    for (int i = 1; i <= lengths[kind]; ++i) {
      options.columns[kind].push_back({"C" + std::to_string(kind) + std::to_string(i), i % 2});
    }
  }
  options.general = {{"Display Mode", displayMode}, {"Items in Page", itemsPerPage}};
  return options;
}

}  // namespace kov::test
