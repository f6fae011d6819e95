#pragma once
// Shared pieces of the explorer host tests: a fresh folder per test with a
// suite profile and a per-user folder, a kernel with a design open (wrapped
// for fault injection), the scripted desktop, and a host that records the
// explorer's events.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/FaultKernel.h"
#include "kernel/RealKernel.h"
#include "kovexplr/clsKOVexplr.h"
#include "testsupport/ScriptedDesktop.h"
#include "testsupport/TempFolder.h"

namespace kov::host {

namespace fs = std::filesystem;

// One sheet with two pages.
inline kernel::DesignData smallDesign() {
  kernel::DesignData design;
  design.name = "amp-board";
  design.sheets = {kernel::Sheet{"TOP", -1, {"Page1", "Page2"}, {}}};
  return design;
}

inline void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    userDir = dir / "user";
    iniPath = dir / "suite.ini";
    libDir = dir / "lib";
    fs::create_directories(libDir);
    writeFile(iniPath, "[Tavro2K]\nLibDir=" + libDir.string() + "\n");
    // The per-user store and the instance lock of every component in this test.
    ::setenv("KOV_USER_CONFIG_DIR", userDir.c_str(), 1);
    real.E_SetString("IniFile", iniPath.string());
    real.E_SetString("PRODUCT_NAME", "TavroCAD");
    real.E_SetString("MAKER_NAME", "Tavro Systems");
    real.E_SetString("MAINWIDTH", "6000");
    ASSERT_GT(real.openDesign(smallDesign()), 0);
  }

  void TearDown() override {
    explorer.reset();
    ::unsetenv("KOV_USER_CONFIG_DIR");
  }

  // The host's explorer, with its events recorded.
  clsKOVexplr& makeExplorer() {
    explorer = std::make_unique<clsKOVexplr>(kernel, desktop);
    explorer->NotifyServer = [this](std::string& module, std::string& command) {
      notified.emplace_back(module, command);
    };
    explorer->LoadDropData = [this](const std::vector<EXP_SEARCHRESULT>& results) { drops.push_back(results); };
    return *explorer;
  }

  int notifiedCount(const std::string& module, const std::string& command) const {
    return static_cast<int>(std::count(notified.begin(), notified.end(), std::make_pair(module, command)));
  }
  int shutdowns() const { return notifiedCount("KOVEXPLR", "SHUTDOWN"); }

  std::string kernelString(const std::string& key) {
    const char* value = real.E_GetString(key);
    return value == nullptr ? std::string() : std::string(value);
  }

  test::TempFolder dir;
  fs::path userDir;
  fs::path iniPath;
  fs::path libDir;
  kernel::RealKernel real;
  kernel::FaultKernel kernel{real};
  test::ScriptedDesktop desktop;
  std::unique_ptr<clsKOVexplr> explorer;
  std::vector<std::pair<std::string, std::string>> notified;
  std::vector<std::vector<EXP_SEARCHRESULT>> drops;
};

}  // namespace kov::host
