#pragma once
// A fresh folder with a suite profile per test, a kernel, the scripted
// desktop and an explorer context reading that profile.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogs/ExplorerOptions.h"
#include "host/ScriptedDesktop.h"
#include "host/core/ExplorerContext.h"
#include "kernel/RealKernel.h"
#include "support/TempFolder.h"

namespace kov::test {

class OptionsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    iniPath = (folder / "suite.ini").string();
    kernel.E_SetString("PRODUCT_NAME", "TavroCAD");
    kernel.E_SetString("IniFile", iniPath);
    ctx = std::make_unique<ExplorerContext>(kernel, desktop, UserSettings((folder / "user").string()));
    ctx->profile.setIniFile(iniPath);
  }

  void writeProfile(const std::string& text) { TempFolder::writeFile(iniPath, text); }
  std::string key(std::string_view section, std::string_view name) const {
    return ctx->profile.read(section, name, "<missing>");
  }

  TempFolder folder;
  std::string iniPath;
  RealKernel kernel;
  ScriptedDesktop desktop;
  std::unique_ptr<ExplorerContext> ctx;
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
