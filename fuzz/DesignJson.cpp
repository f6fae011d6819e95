// Design files: what loads saves, and what was saved loads equal.
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "kernel/Design.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto folder = kov::fuzz::scratchFolder();
  const std::string input = (folder / "input.json").string();
  const std::string saved = (folder / "design.json").string();
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const auto design = kov::kernel::loadDesign(input);
  // Input that does not load is not a failure. Only a design that loaded must save and then
  // reload.
  if (!design) return 0;
  std::string error;
  const bool ok = kov::kernel::saveDesign(saved, *design, &error);
  if (!ok) std::fprintf(stderr, "save: %s\n", error.c_str());
  KOV_FUZZ_CHECK(ok);
  const auto again = kov::kernel::loadDesign(saved, &error);
  if (!again) std::fprintf(stderr, "load: %s\n", error.c_str());
  KOV_FUZZ_CHECK(again.has_value());
  // Saving and loading again must give a design equal to the first load, by the design type's own
  // equality.
  KOV_FUZZ_CHECK(*again == *design);
  return 0;
}
