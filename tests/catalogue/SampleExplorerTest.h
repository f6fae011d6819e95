/*
 * Base fixture that runs the whole explorer component over a sample workspace written with the
 * element count the subclass passes. SetUp writes the workspace, points KOV_USER_CONFIG_DIR at a
 * user folder inside the temporary folder, sets the kernel's profile and product strings, and
 * loads the design; only then does it build the component on the fault kernel. TearDown destroys
 * the component before removing the variable.
 */
#pragma once
// A whole explorer over a sample workspace written by kovlib, with a design
// open and a per-user folder of its own, not yet loaded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "explorer/ExplorerComponent.h"
#include "kernel/FaultKernel.h"
#include "kernel/RealKernel.h"
#include "testsupport/SampleWorkspace.h"
#include "testsupport/ScriptedDesktop.h"
#include "testsupport/TempFolder.h"

namespace kov::test {

class SampleExplorerTest : public ::testing::Test {
 protected:
  explicit SampleExplorerTest(int elements) : elements_(elements) {}

  void SetUp() override {
    workspace = dir / "ws";
    std::string output;
    ASSERT_TRUE(WriteSampleWorkspace(workspace, {"--elements", std::to_string(elements_)}, &output)) << output;
    ::setenv("KOV_USER_CONFIG_DIR", (dir / "user").c_str(), 1);
    real.E_SetString("IniFile", (workspace / "suite.ini").string());
    real.E_SetString("PRODUCT_NAME", "TavroCAD");
    std::string error;
    ASSERT_GT(real.loadDesignFile((workspace / "design.json").string(), &error), 0) << error;
    component = std::make_unique<explorer::ExplorerComponent>(kernel, desktop, dir / "user");
  }

  void TearDown() override {
    component.reset();
    ::unsetenv("KOV_USER_CONFIG_DIR");
  }

  explorer::frmLibexplr& form() { return component->explorer(); }

  TempFolder dir;
  std::filesystem::path workspace;
  kernel::RealKernel real;
  // Wraps real, so it must be declared after it; members are built in declaration order, and
  // component comes later still.
  kernel::FaultKernel kernel{real};
  ScriptedDesktop desktop;
  std::unique_ptr<explorer::ExplorerComponent> component;

 private:
  int elements_;
};

}  // namespace kov::test
