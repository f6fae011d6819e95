#pragma once
// The open design: the objects it holds and the components that use them.
#include <optional>
#include <string>
#include <vector>

#include "kernel/Objects.h"

namespace kov::kernel {

struct SchComponent {
  std::string ref;      // reference, e.g. "R1"
  std::string element;  // element name
  std::string symbol;   // symbol name drawn for it
  int32_t page = 0;     // page index within its sheet
  int32_t x = 0, y = 0;
  bool operator==(const SchComponent&) const = default;
};

struct LayComponent {
  std::string ref;
  std::string element;
  std::string package;
  int32_t x = 0, y = 0;
  int32_t rotation = 0;
  bool bottom = false;
  bool operator==(const LayComponent&) const = default;
};

// A sheet of the design hierarchy; `parent` is an index into DesignData::sheets or -1.
struct Sheet {
  std::string name;
  int32_t parent = -1;
  std::vector<std::string> pages;
  std::vector<SchComponent> components;
  bool operator==(const Sheet&) const = default;
};

// A layer's visibility as the design file keeps it, applied over the kernel's
// default layer table when the design opens.
struct LayerSetting {
  int32_t number = 0;
  bool visible = true;
  bool operator==(const LayerSetting&) const = default;
};

struct DesignData {
  std::string name;
  std::vector<Element> elements;
  std::vector<Symbol> symbols;
  std::vector<Package> packages;
  std::vector<Padstack> padstacks;
  std::vector<Sheet> sheets;         // the hierarchy; sheets[0] is the root
  std::vector<LayComponent> layout;  // layout components
  std::vector<LayerSetting> layers;  // optional ("layers"); empty: the default table
  bool operator==(const DesignData&) const = default;
};

// JSON design file. loadDesign returns nullopt (reason in *error) for a missing,
// malformed or inconsistent file.
std::optional<DesignData> loadDesign(const std::string& path, std::string* error = nullptr);
bool saveDesign(const std::string& path, const DesignData& design, std::string* error = nullptr);

}  // namespace kov::kernel
