// Command strings: the field parser, then NotifyMe on a loaded headless
// explorer over a sample workspace. The input is a command, optionally a
// newline and a node key that the tree then clicks. Nothing outside the
// library folder is ever listed: a library there holds a sentinel object.
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "catalogue/ExplorerCatalogue.h"
#include "explorer/ExplorerComponent.h"
#include "kernel/LibraryFile.h"
#include "kernel/RealKernel.h"
#include "kovexplr/clsKOVexplr.h"
#include "support/FieldParser.h"
#include "testsupport/SampleWorkspace.h"
#include "testsupport/ScriptedDesktop.h"

namespace {

namespace fs = std::filesystem;
// Every library placed outside the library folder holds an element of this name, so a list view
// row with this text means the explorer listed outside its folder.
constexpr std::string_view kSentinel = "OUTSIDE_SENTINEL";

// The explorer is declared last because it is built from the kernel and desktop above it, and only
// after the design is open.
struct Explorer {
  kov::kernel::RealKernel kernel;
  kov::test::ScriptedDesktop desktop;
  std::unique_ptr<clsKOVexplr> explorer;
};

Explorer* gExplorer = nullptr;

// A worked case: "a,b" parses to fields "a" and "b", and rejoining them with commas must give back
// "a,b" exactly. This only holds when the command has no quote, because quotes can hide commas.
// The values array must match the fields in length and carry the count in slot 0. The numeric
// reading of a command must never be NaN.
void checkParser(std::string_view command) {
  const kov::support::ParsedCommand parsed = kov::support::ParseCommandFields(command);
  KOV_FUZZ_CHECK(parsed.count() >= 1);
  KOV_FUZZ_CHECK(parsed.values.size() == parsed.fields.size());
  KOV_FUZZ_CHECK(parsed.values[0] == parsed.count());
  if (command.find('"') == std::string_view::npos) {
    std::string joined = parsed.field(1);
    for (int i = 2; i <= parsed.count(); ++i) joined += "," + parsed.field(i);
    KOV_FUZZ_CHECK(joined == command);
  }
  KOV_FUZZ_CHECK(!std::isnan(kov::support::CommandFieldValue(command)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Saves skip the sync to disk, so that each input runs fast.
  kov::kernel::LibraryFile::setSyncWrites(false);
  const fs::path folder = kov::fuzz::scratchFolder();
  const fs::path workspace = folder / "ws";
  std::string output;
  if (!kov::test::WriteSampleWorkspace(workspace, {"--elements", "60"}, &output)) {
    std::fprintf(stderr, "cannot write the sample workspace: %s\n", output.c_str());
    std::abort();
  }
  // The library any escape from the library folder would reach.
  for (const fs::path& outside : {workspace / "EVIL.PART", folder / "EVIL.PART", folder / "outside" / "EVIL.PART"}) {
    fs::create_directories(outside.parent_path());
    auto library = kov::kernel::LibraryFile::open(outside.string(), kov::kernel::LibType::Element,
                                                  kov::kernel::LibraryFile::Mode::Write);
    kov::kernel::Element element;
    element.name = std::string(kSentinel);
    element.package = "PKG";
    if (library) library->save(kSentinel, element);
  }
  ::setenv("KOV_USER_CONFIG_DIR", (folder / "user").c_str(), 1);
  gExplorer = new Explorer;
  gExplorer->kernel.E_SetString("IniFile", (workspace / "suite.ini").string());
  gExplorer->kernel.E_SetString("PRODUCT_NAME", "TavroCAD");
  std::string error;
  // A result of zero or below means the design did not open. Without a design the explorer has
  // nothing to run against, so setup stops here.
  if (gExplorer->kernel.loadDesignFile((workspace / "design.json").string(), &error) <= 0) {
    std::fprintf(stderr, "cannot open the design: %s\n", error.c_str());
    std::abort();
  }
  gExplorer->explorer = std::make_unique<clsKOVexplr>(gExplorer->kernel, gExplorer->desktop);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string command(input.substr(0, newline));
  // The key is everything after the first newline, further newlines included. An input with no
  // newline has an empty key, so no node is clicked.
  const std::string key(newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1));
  checkParser(command);

  clsKOVexplr& explorer = *gExplorer->explorer;
  kov::explorer::frmLibexplr& form = explorer.component().explorer();
  // The form stays loaded from one input to the next, so state carries over. A command that
  // unloaded it is followed by a reload on the next input.
  if (!form.loaded()) explorer.Load(0);
  explorer.NotifyMe("KOVWINXP", command);
  // The command may have unloaded the form or left it without a catalogue, so the click is guarded
  // against both.
  if (!key.empty() && form.loaded() && form.catalogue() != nullptr) form.catalogue()->NodeClick(key);
  for (const auto& item : form.lvwLibList.items()) KOV_FUZZ_CHECK(item->text() != kSentinel);
  // The desktop's records are cleared so they do not grow across the whole fuzzing run.
  gExplorer->desktop.messageBoxes.clear();
  gExplorer->desktop.log.clear();
  gExplorer->desktop.pointerChanges.clear();
  return 0;
}
