/*
 * Builds the shared fixture for the preview tests: SetUp writes five libraries into a temporary
 * folder and opens a small design through the real kernel, and the fixture exposes a
 * fault-injecting kernel that wraps that real one. Tests hand `kernel` to the code under test, so
 * its calls are logged and can be made to fail. They read results back straight through `real`.
 * The free functions build the sample symbols, padstacks, packages and elements. The member
 * helpers read back an object's name, which reserved numbers are held and how many objects the
 * design's symbol map has.
 */
#pragma once
// Shared pieces of the preview tests: a folder with symbol, package, padstack
// and element libraries, a kernel with a design open (wrapped for fault
// injection), the scripted desktop and the explorer's parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kernel/FaultKernel.h"
#include "kernel/LibraryFile.h"
#include "kernel/RealKernel.h"
#include "testsupport/ExplorerParts.h"
#include "testsupport/ScriptedDesktop.h"
#include "testsupport/TempFolder.h"

namespace kov::test {

namespace fs = std::filesystem;

// Layers of the sample objects: top copper, inner copper (hidden in a design's
// default layer table), silkscreen, symbol body.
inline constexpr int32_t kTopCopper = 1;
inline constexpr int32_t kInnerCopper = 3;
inline constexpr int32_t kSilkscreen = 21;
inline constexpr int32_t kSymbolBody = 94;

// The body is a 40000 by 20000 rectangle centred on the origin on kSymbolBody, with two pins. The
// optional description is all that tells the two SAME symbols apart.
inline kernel::Symbol sampleSymbol(const std::string& name, const std::string& description = "") {
  kernel::Symbol s;
  s.name = name;
  s.description = description;
  kernel::GraphicItem body;
  body.type = kernel::GraphicItem::Type::Rect;
  body.layer = kSymbolBody;
  body.x1 = -20000;
  body.y1 = -10000;
  body.x2 = 20000;
  body.y2 = 10000;
  body.width = 1000;
  s.items.push_back(body);
  s.pins.push_back({"A", "1", -40000, 0, 20000, 0, 0});
  s.pins.push_back({"B", "2", 40000, 0, 20000, 1800, 0});
  return s;
}

// There are two pad shapes over a 4000 drill: a 12000 by 8000 rectangle on top copper and a round
// 9000 on inner copper.
inline kernel::Padstack samplePadstack(const std::string& name) {
  kernel::Padstack p;
  p.name = name;
  kernel::PadShape top;
  top.layer = kTopCopper;
  top.shape = kernel::PadShape::Shape::Rect;
  top.width = 12000;
  top.height = 8000;
  kernel::PadShape inner;
  inner.layer = kInnerCopper;
  inner.shape = kernel::PadShape::Shape::Round;
  inner.width = 9000;
  inner.height = 9000;
  p.shapes = {top, inner};
  p.drill = 4000;
  return p;
}

// Both pads name one padstack. The default, PAD1, is held by both the design and PADS.PADSTACK;
// SOT is built with VIA, which only the library holds.
inline kernel::Package samplePackage(const std::string& name, const std::string& padstack = "PAD1") {
  kernel::Package p;
  p.name = name;
  kernel::GraphicItem outline;
  outline.type = kernel::GraphicItem::Type::Line;
  outline.layer = kSilkscreen;
  outline.x1 = -30000;
  outline.x2 = 30000;
  outline.y1 = outline.y2 = 15000;
  outline.width = 1500;
  p.items.push_back(outline);
  p.pads.push_back({"1", padstack, -20000, 0, 0});
  p.pads.push_back({"2", padstack, 20000, 0, 0});
  return p;
}

inline kernel::Element sampleElement(const std::string& name, std::vector<std::string> symbols,
                                     const std::string& package) {
  kernel::Element e;
  e.name = name;
  std::string symbolField;
  // Joins the names with commas, so {"U1A","U1B"} gives "U1A,U1B"; the result is passed as the
  // last of the ten description fields beside the package.
  for (const std::string& s : symbols) symbolField += (symbolField.empty() ? "" : ",") + s;
  e.description =
      kernel::elementDescription(package, {name + " full", "", "", "Acme", "IC", "SMD", "CHIP", "", "", symbolField});
  e.symbols = std::move(symbols);
  e.package = package;
  return e;
}

// Libraries: SYMS.SYMBOL (RES, U1A..U1E, SAME "library"), MORE.SYMBOL (SAME
// "sequence", EXTRA), PKGS.PACKAGE (0603, SOT), PADS.PADSTACK (PAD1, VIA),
// PARTS.PART (R1, QUAD with five symbols, TRIO with three). The design holds
// the symbol DSYM and the package DPKG.
class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel::LibraryFile::setSyncWrites(false);
    libDir = dir / "lib";
    fs::create_directories(libDir);
    std::vector<kernel::LibObject> symbols = {sampleSymbol("RES"), sampleSymbol("SAME", "library")};
    for (const char* name : {"U1A", "U1B", "U1C", "U1D", "U1E"}) symbols.emplace_back(sampleSymbol(name));
    writeLibrary("SYMS.SYMBOL", kernel::LibType::Symbol, symbols);
    writeLibrary("MORE.SYMBOL", kernel::LibType::Symbol, {sampleSymbol("SAME", "sequence"), sampleSymbol("EXTRA")});
    writeLibrary("PKGS.PACKAGE", kernel::LibType::Symbol, {samplePackage("0603"), samplePackage("SOT", "VIA")});
    writeLibrary("PADS.PADSTACK", kernel::LibType::Symbol, {samplePadstack("PAD1"), samplePadstack("VIA")});
    writeLibrary("PARTS.PART", kernel::LibType::Element,
                 {sampleElement("QUAD", {"U1A", "U1B", "U1C", "U1D", "U1E"}, "0603"),
                  sampleElement("R1", {"RES"}, "0603"), sampleElement("TRIO", {"U1A", "U1B", "U1C"}, "SOT")});
    kernel::DesignData design;
    design.name = "board";
    design.sheets = {kernel::Sheet{"TOP", -1, {"Page1"}, {}}};
    design.symbols = {sampleSymbol("DSYM")};
    design.packages = {samplePackage("DPKG")};
    design.padstacks = {samplePadstack("PAD1")};
    // If the design fails to open, the fixture stops the test here.
    ASSERT_GT(real.openDesign(design), 0);
  }

  void writeLibrary(const std::string& fileName, kernel::LibType type, const std::vector<kernel::LibObject>& objects) {
    auto lib = kernel::LibraryFile::open(libPath(fileName), type, kernel::LibraryFile::Mode::Write);
    ASSERT_NE(lib, nullptr) << fileName;
    ASSERT_TRUE(lib->saveMany(objects)) << fileName;
  }
  std::string libPath(const std::string& fileName) const { return (libDir / fileName).string(); }

  std::string nameOf(int32_t object) {
    const char* name = real.O_GetName(object);
    // A null name reads as the empty string, so tests can compare an emptied number with "".
    return name != nullptr ? name : "";
  }
  // The reserved numbers that hold an object now.
  std::vector<int32_t> heldReserved() {
    std::vector<int32_t> held;
    for (int32_t n = kernel::kTempSymbol0; n >= kernel::kTempSymbolFurthest; --n) {
      if (real.S_Symbol(n) != 0) held.push_back(n);
    }
    for (int32_t n : {kernel::kTempObject0, kernel::kTempObject1, kernel::kTempObject2}) {
      if (real.S_Symbol(n) != 0) held.push_back(n);
    }
    return held;
  }
  // Objects of the design's symbol map.
  int symbolMapCount() {
    // Counts the calls to OM_SearchMask that return a positive value, starting from the map's
    // first position.
    const int32_t map = real.DB_SymbMap();
    int32_t position = real.OM_GetFirst(map);
    int count = 0;
    while (real.OM_SearchMask(map, position) > 0) ++count;
    return count;
  }

  // Members are built in declaration order: dir before libDir, and real before kernel, which wraps
  // it.
  TempFolder dir;
  fs::path libDir;
  kernel::RealKernel real;
  // Reads made through real do not pass through this wrapper, so they stay out of its call counts.
  kernel::FaultKernel kernel{real};
  ScriptedDesktop desktop;
};

}  // namespace kov::test
