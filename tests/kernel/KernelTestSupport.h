#pragma once
// Shared pieces of the kernel tests: a fresh folder per test, a small design,
// and the explorer's call sequences over the Kernel interface.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/Design.h"
#include "kernel/Kernel.h"
#include "kernel/RealKernel.h"
#include "testsupport/TempFolder.h"

namespace kov::kernel {

namespace fs = std::filesystem;

// A design with three sheets (root TOP, children AMP and PSU), three elements,
// their symbols and packages, and padstacks (TH1 unused).
inline DesignData sampleDesign() {
  DesignData d;
  d.name = "amp-board";
  d.elements = {
      Element{
          "R1K",
          elementDescription("R0805", {"Resistor 1k", "X1", "", "Vishay", "RES", "SMD", "0805", "MM1", "Z1", "RES"}),
          {"RES"},
          "R0805",
          {{0, "1", "1"}, {0, "2", "2"}}},
      Element{"C100N",
              elementDescription("C0603", {"Capacitor 100n", "", "", "Murata", "CAP", "SMD", "0603", "", "Z2", "CAP"}),
              {"CAP"},
              "C0603",
              {{0, "1", "1"}, {0, "2", "2"}}},
      Element{"LM358",
              elementDescription("SO8", {"Dual op amp", "", "", "TI", "IC", "SMD", "SO", "MM3", "", "OPAMP,OPAMP,PWR"}),
              {"OPAMP", "OPAMP", "PWR"},
              "SO8",
              {{0, "1", "1"}, {0, "ZQXPINMARK", "2"}, {2, "V+", "8"}}},
  };
  GraphicItem body{GraphicItem::Type::Rect, 1, -1000, -500, 1000, 500, 0, 0, 0, 100, 0, ""};
  GraphicItem label{GraphicItem::Type::Text, 1, 0, 800, 0, 0, 0, 0, 0, 0, 250, "R?"};
  d.symbols = {
      Symbol{"RES",
             joinFields({"Resistor", "IEC", "2 pins", "v1"}),
             {body, label},
             {Pin{"A", "1", -2000, 0, 1000, 0, 0}, Pin{"B", "2", 2000, 0, 1000, 1800, 0}}},
      Symbol{"CAP", joinFields({"Capacitor", "IEC", "2 pins", "v1"}), {body}, {Pin{"A", "1", -2000, 0, 1000, 0, 0}}},
      Symbol{"OPAMP",
             joinFields({"Op amp", "ANSI", "5 pins", "v2"}),
             {body},
             {Pin{"IN+", "3", -2000, 500, 1000, 0, 1}, Pin{"OUT", "1", 2000, 0, 1000, 1800, 2}}},
  };
  d.packages = {
      Package{"R0805",
              joinFields({"Chip 0805", "IPC", "2 pads"}),
              {body},
              {Pad{"1", "SMD1", -1000, 0, 0}, Pad{"2", "SMD1", 1000, 0, 0}}},
      Package{"C0603",
              joinFields({"Chip 0603", "IPC", "2 pads"}),
              {},
              {Pad{"1", "SMD1", -800, 0, 0}, Pad{"2", "smd1", 800, 0, 0}}},
      Package{"SO8",
              joinFields({"SOIC 8", "JEDEC", "8 pads"}),
              {body},
              {Pad{"1", "SMD2", -2000, -1500, 0}, Pad{"2", "SMD2", -2000, -500, 0}, Pad{"8", "SMD2", 2000, -1500, 0},
               Pad{"9", "GONE", 0, 0, 0}}},
  };
  d.padstacks = {
      Padstack{"SMD1",
               joinFields({"Rect pad", "1.0x1.2", "top"}),
               {PadShape{1, PadShape::Shape::Rect, 10000, 12000}},
               0,
               false},
      Padstack{"SMD2",
               joinFields({"Oblong pad", "0.6x1.5", "top"}),
               {PadShape{1, PadShape::Shape::Oblong, 6000, 15000}, PadShape{4, PadShape::Shape::Oblong, 7000, 16000}},
               0,
               false},
      Padstack{"TH1",
               joinFields({"Through pad", "1.6 round", "all"}),
               {PadShape{1, PadShape::Shape::Round, 16000, 16000}, PadShape{2, PadShape::Shape::Octagon, 16000, 16000}},
               8000,
               true},
  };
  d.sheets = {
      Sheet{"TOP", -1, {"Page1", "Page2"}, {SchComponent{"R1", "R1K", "RES", 0, 100, 200}}},
      Sheet{"AMP", 0, {"P1"}, {SchComponent{"U1", "LM358", "OPAMP", 0, 0, 0}}},
      Sheet{"PSU", 0, {"Supply"}, {SchComponent{"C1", "C100N", "CAP", 0, 50, 50}}},
  };
  d.layout = {LayComponent{"R1", "R1K", "R0805", 1000, 2000, 900, false},
              LayComponent{"U1", "LM358", "SO8", 5000, 5000, 0, true}};
  return d;
}

// A fresh folder per test, removed at the end.
class TempFolderTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void writeText(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
  }

  test::TempFolder dir_;
};

// --- the explorer's call sequences

inline std::string str(const char* p) { return p ? p : ""; }

// Names of a map walk with OM_SearchMask and the given selector.
inline std::vector<std::string> walkNames(Kernel& k, int32_t map, int32_t value = 0, int32_t mask = 0) {
  std::vector<std::string> names;
  int32_t pos = k.OM_GetFirst(map);
  while (int32_t obj = k.OM_SearchMask(map, pos, value, mask)) {
    if (obj <= 0 || names.size() > 1000) break;
    names.push_back(str(k.O_GetName(obj)));
  }
  return names;
}

// Find in project: element from the device map, other kinds from the symbol map by mask.
inline int32_t findInProject(Kernel& k, const std::string& name, int32_t value = 0, int32_t mask = 0) {
  if (mask == 0) {
    int32_t map = k.DB_DeviceMap();
    int32_t pos = k.OM_GetFirst(map);
    return k.OM_SearchName(map, pos, name);
  }
  int32_t map = k.DB_SymbMap();
  int32_t pos = k.OM_GetFirst(map);
  return k.OM_SearchNameMask(map, pos, name, value, mask);
}

enum class UseKind { Element, Symbol, Package };

// Used in project: layout components, then every sheet's schematic components;
// the caller's current sheet is restored at the end.
inline bool usedInProject(Kernel& k, const std::string& name, UseKind kind) {
  const int32_t saved = k.DB_CurHier();
  bool used = false;
  k.DB_LayCompMap();
  if (kind == UseKind::Element && k.L_SearchDevice(name) > 0) used = true;
  if (kind == UseKind::Package && k.L_SearchSymbol(name) > 0) used = true;
  const int32_t hier = k.DB_HierarchyMap();
  int32_t pos = k.OM_GetFirst(hier);
  while (int32_t sheet = k.OM_SearchMask(hier, pos)) {
    if (sheet <= 0) break;
    k.DB_SetCurHier(sheet);
    k.DB_SchCompMap();
    if (kind == UseKind::Element && k.C_SearchDevice(name) > 0) used = true;
    if (kind == UseKind::Symbol && k.C_SearchSymbol(name) > 0) used = true;
  }
  k.DB_SetCurHier(saved);
  return used;
}

// Save current object: open for writing, open-to-write the name, save, close write, close.
// Returns true on success; every opened library is closed.
inline bool saveObject(Kernel& k, const std::string& path, int32_t object, const std::string& name, bool element) {
  const int32_t h = k.E_OpenLibrary(path, element ? kElementLibType : kSymbolLibType, -1);
  if (h <= 0) return false;
  bool ok = false;
  if (k.E_OpenLibToWrite(h, name) > 0) {
    ok = (element ? k.D_SaveDevice(object) : k.S_SaveSymbol(object)) > 0;
    k.E_CloseLibWrite(h);
  }
  k.E_CloseLibrary(h);
  return ok;
}

// Load from a library as OLESaveToLib does: open, open-to-read, release the current
// object, load, close. Returns the loaded object's number or 0.
inline int32_t loadObject(Kernel& k, const std::string& path, const std::string& name, bool element,
                          int32_t number = 0) {
  const int32_t h = k.E_OpenLibrary(path, element ? kElementLibType : kSymbolLibType, 0);
  if (h <= 0) return 0;
  int32_t loaded = 0;
  if (k.E_OpenLibToRead(h, name) > 0) {
    if (element) {
      if (int32_t cur = k.D_Device(0); cur != 0) k.OM_Delete(k.DB_DeviceMap(), cur);
      loaded = k.D_LoadDevice(h);
    } else {
      if (number == 0)
        if (int32_t cur = k.S_Symbol(0); cur != 0) k.OM_Delete(k.DB_SymbMap(), cur);
      loaded = k.S_LoadSymbol(h, number);
    }
  }
  k.E_CloseLibrary(h);
  return loaded;
}

// Object exists: open for reading, open-to-read, close.
inline bool objectExists(Kernel& k, const std::string& path, const std::string& name, bool element) {
  const int32_t h = k.E_OpenLibrary(path, element ? kElementLibType : kSymbolLibType, 0);
  if (h <= 0) return false;
  const bool found = k.E_OpenLibToRead(h, name) > 0;
  k.E_CloseLibrary(h);
  return found;
}

// Delete object: open for writing, open-to-read, delete, close.
inline bool deleteObject(Kernel& k, const std::string& path, const std::string& name, bool element) {
  const int32_t h = k.E_OpenLibrary(path, element ? kElementLibType : kSymbolLibType, -1);
  if (h <= 0) return false;
  bool ok = k.E_OpenLibToRead(h, name) > 0 && k.E_DeleteLibObject(h, name) > 0;
  k.E_CloseLibrary(h);
  return ok;
}

}  // namespace kov::kernel
