/*
 * Provides the base fixture that gives each test its own temporary folder, a guard that turns
 * LibraryFile's synced writes off for as long as it lives, and builders of elements, symbols,
 * packages and padstacks whose every field follows from a hash of name and version. Raw helpers
 * read and rewrite a library's bytes directly. Tests check a loaded object by building it again
 * from the same name and version, so the builders must stay deterministic.
 */
#pragma once
// Shared helpers of the library file tests: a fresh folder per test, objects
// whose content follows from (name, version), raw file access.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/LibraryFile.h"
#include "testsupport/TempFolder.h"

namespace kov::kernel {

class TempDirTest : public ::testing::Test {
 protected:
  // Gives the path of a file named name inside this test's folder; the file itself is not created.
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  // Lives as long as the fixture, so each test gets its own folder.
  test::TempFolder dir_;
};

// Commits without fdatasync for tests with thousands of writes: a killed
// process is still covered, only power cuts are not.
struct UnsyncedWrites {
  // Syncing is turned back on by the destructor, so the setting ends with the guard's scope.
  UnsyncedWrites() { LibraryFile::setSyncWrites(false); }
  ~UnsyncedWrites() { LibraryFile::setSyncWrites(true); }
  // The guard cannot be copied, so only one object restores the setting.
  UnsyncedWrites(const UnsyncedWrites&) = delete;
  UnsyncedWrites& operator=(const UnsyncedWrites&) = delete;
};

inline uint32_t mix(uint32_t h, uint32_t v) {
  // All arithmetic is unsigned 32-bit with wraparound, so the same inputs give the same value on
  // every platform.
  h ^= v + 0x9E3779B9u + (h << 6) + (h >> 2);
  return h * 2654435761u;
}

inline uint32_t seedOf(const std::string& name, uint32_t version) {
  uint32_t h = 2166136261u;
  // Each byte is taken as unsigned before it is mixed in. The hash is case-sensitive, so "Res-10k"
  // and "RES-10K" give different seeds even though the library matches names without case.
  for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
  return mix(h, version);
}

// Every kind of graphic item, with values and lengths depending on the seed.
inline std::vector<GraphicItem> itemsFor(uint32_t seed) {
  std::vector<GraphicItem> items;
  // Makes between 5 and 11 items, since seed % 7 ranges from 0 to 6.
  for (uint32_t i = 0; i < 5 + seed % 7; ++i) {
    uint32_t r = mix(seed, i);
    GraphicItem g;
    // Item i gets type 1 + i % 5, and at least five items are made, so each of the types 1 through
    // 5 appears.
    g.type = GraphicItem::Type(1 + i % 5);
    g.layer = int32_t(r % 9);
    g.x1 = int32_t(r % 200000) - 100000;
    g.y1 = -int32_t(r % 12345);
    g.x2 = int32_t(r >> 7);
    g.y2 = int32_t(r % 77);
    // Only circles and arcs get a radius, and it is at least 1.
    if (g.type == GraphicItem::Type::Circle || g.type == GraphicItem::Type::Arc) g.radius = int32_t(r % 5000 + 1);
    if (g.type == GraphicItem::Type::Arc) {
      g.startAngle = int32_t(r % 3600);
      g.endAngle = -int32_t(r % 1800);
    }
    g.width = int32_t(r % 300);
    if (g.type == GraphicItem::Type::Text) {
      g.height = 1500;
      // The text ends in two bytes above 0x7F, so non-ASCII text has to survive storage as well.
      g.text = "T" + std::to_string(r) + "\xC3\xA4";
    }
    items.push_back(g);
  }
  return items;
}

inline std::string descriptionFor(const std::string& name, uint32_t version) {
  std::vector<std::string> f;
  for (int i = 0; i < 10; ++i) f.push_back("f" + std::to_string(i) + "-" + name + "-v" + std::to_string(version));
  // The first field depends on version % 13, so versions 1 and 14 share it.
  return elementDescription("PKG" + std::to_string(version % 13), f);
}

inline Element elementFor(const std::string& name, uint32_t version) {
  uint32_t s = seedOf(name, version);
  Element e;
  e.name = name;
  e.description = descriptionFor(name, version);
  // Makes one to three symbol names, so e.symbols is never empty and the i % e.symbols.size()
  // below never divides by zero.
  for (uint32_t i = 0; i < 1 + s % 3; ++i) e.symbols.push_back("SYM" + std::to_string(mix(s, i) % 1000));
  e.package = "PKG-" + name + "-" + std::to_string(version);
  for (uint32_t i = 0; i < 2 + s % 20; ++i)
    e.pinPads.push_back({int32_t(i % e.symbols.size()), std::to_string(i + 1), "P" + std::to_string(mix(s, i) % 99)});
  return e;
}

inline Symbol symbolFor(const std::string& name, uint32_t version) {
  uint32_t s = seedOf(name, version);
  Symbol sym;
  sym.name = name;
  sym.description = joinFields({"symbol " + name, "v" + std::to_string(version)});
  sym.items = itemsFor(s);
  // Makes between 1 and 16 pins.
  for (uint32_t i = 0; i < 1 + s % 16; ++i) {
    uint32_t r = mix(s, 100 + i);
    sym.pins.push_back({"PIN" + std::to_string(i), std::to_string(i + 1), int32_t(r % 1000) - 500, -int32_t(r % 999),
                        25400, int32_t((r % 4) * 900), int32_t(r % 5)});
  }
  return sym;
}

inline Package packageFor(const std::string& name, uint32_t version) {
  uint32_t s = seedOf(name, version);
  Package p;
  p.name = name;
  p.description = joinFields({"package " + name, std::to_string(version)});
  // The seed is xored with 0x55, so a package's graphics differ from those of a symbol with the
  // same name and version.
  p.items = itemsFor(s ^ 0x55);
  for (uint32_t i = 0; i < 2 + s % 30; ++i) {
    uint32_t r = mix(s, 200 + i);
    p.pads.push_back({std::to_string(i + 1), "PS" + std::to_string(r % 7), int32_t(r % 50000), -int32_t(r % 40000),
                      int32_t(r % 4) * 900});
  }
  return p;
}

inline Padstack padstackFor(const std::string& name, uint32_t version) {
  uint32_t s = seedOf(name, version);
  Padstack p;
  p.name = name;
  p.description = "padstack v" + std::to_string(version);
  for (int32_t layer = 1; layer <= 5; ++layer)
    p.shapes.push_back(
        {layer, PadShape::Shape(1 + (s + uint32_t(layer)) % 4), int32_t(s % 9000 + 100), int32_t(s % 7000 + 100)});
  // A third of the seeds give no drill (zero).
  p.drill = (s % 3) ? int32_t(s % 12000) : 0;
  p.plated = s % 2;
  return p;
}

inline uint32_t readU32At(const std::string& path, uint64_t offset) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[4] = {};
  in.seekg(std::streamoff(offset));
  in.read(reinterpret_cast<char*>(b), 4);
  // The value is read little-endian. If the file is shorter than offset + 4, the bytes that were
  // not read stay zero.
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file; a file that is missing or cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  // Truncates first, so the file holds exactly these bytes afterwards.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace kov::kernel
