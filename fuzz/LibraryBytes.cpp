// Library file bytes: check, open, list and load every object, then write
// (save, delete, a batch that rewrites the file) and check again. A file that
// checked sound must stay sound and keep every object it did not delete.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "kernel/LibraryFile.h"
#include "kernel/store/LibName.h"

namespace {

using kov::kernel::LibObject;
using kov::kernel::LibraryFile;
using kov::kernel::LibType;

LibObject objectFor(LibType type, const std::string& name, int version) {
  if (type == LibType::Element) {
    kov::kernel::Element element;
    element.name = name;
    element.description = "PKG" + std::to_string(version) + " Full\x80X";
    element.symbols = {"SYM"};
    element.package = "PKG";
    return element;
  }
  kov::kernel::Symbol symbol;
  symbol.name = name;
  symbol.description = "v" + std::to_string(version);
  return symbol;
}

// The live object count of header A as it stands in the file.
uint32_t countAtOffset16(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char bytes[4] = {};
  in.seekg(16);
  in.read(reinterpret_cast<char*>(bytes), 4);
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LibraryFile::setSyncWrites(false);
  // The header's type word says which kind of library the bytes claim to be.
  const LibType type = size > 8 && data[8] == 1 ? LibType::Element : LibType::Symbol;
  const std::string path = (kov::fuzz::scratchFolder() / (type == LibType::Element ? "F.PART" : "F.SYMBOL")).string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const bool sound = LibraryFile::check(path).empty();

  std::vector<std::string> names;
  if (auto reader = LibraryFile::open(path, type, LibraryFile::Mode::Read)) {
    const auto listed = reader->list();
    if (sound) {
      KOV_FUZZ_CHECK(listed.has_value());
      KOV_FUZZ_CHECK(listed->size() == reader->count());
      // The explorer reads the count straight from the file.
      KOV_FUZZ_CHECK(countAtOffset16(path) == listed->size());
    }
    if (listed) {
      for (const auto& entry : *listed) {
        const auto object = reader->load(entry.name);
        if (sound) KOV_FUZZ_CHECK(object.has_value());
        names.push_back(entry.name);
      }
    }
  } else {
    KOV_FUZZ_CHECK(!sound);
  }

  auto writer = LibraryFile::open(path, type, LibraryFile::Mode::Write);
  if (!writer) return 0;
  bool wrote = writer->save("FUZZ_NEW", objectFor(type, "FUZZ_NEW", 1));
  std::string removed;
  if (!names.empty()) {
    removed = names.front();
    wrote = writer->remove(removed) && wrote;
  }
  std::vector<LibObject> batch;
  for (int i = 0; i < 40; ++i) batch.push_back(objectFor(type, "FUZZ_BATCH" + std::to_string(i), i));
  wrote = writer->saveMany(batch) && wrote;
  writer.reset();
  if (!sound || !wrote) return 0;

  const std::string after = LibraryFile::check(path);
  if (!after.empty()) std::fprintf(stderr, "after writing: %s\n", after.c_str());
  KOV_FUZZ_CHECK(after.empty());
  auto reader = LibraryFile::open(path, type, LibraryFile::Mode::Read);
  KOV_FUZZ_CHECK(reader != nullptr);
  for (const std::string& name : names) {
    if (!kov::kernel::LibName::same(name, removed)) KOV_FUZZ_CHECK(reader->load(name).has_value());
  }
  KOV_FUZZ_CHECK(reader->load("FUZZ_NEW").has_value());
  KOV_FUZZ_CHECK(reader->load("FUZZ_BATCH39").has_value());
  return 0;
}
