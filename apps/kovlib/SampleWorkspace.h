#pragma once
// A complete sample workspace for the explorer: libraries of the four kinds, the
// parts database, the suite profile and an open design. Content is built in
// memory from the seed alone, so the same seed always gives the same bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DescriptionFields.h"
#include "kernel/Design.h"
#include "kernel/LibraryFile.h"
#include "kernel/Objects.h"

namespace kovlib {

struct SampleLibrary {
  std::string fileName;  // e.g. "RESISTOR.PART"
  kov::kernel::LibType type = kov::kernel::LibType::Element;
  std::vector<kov::kernel::LibObject> objects;
};

class SampleWorkspace {
 public:
  static constexpr int kDefaultBulkElements = 120;
  static constexpr uint64_t kDefaultSeed = 1;
  static constexpr const char* kBulkLibrary = "BULK.PART";
  static constexpr const char* kProfileFile = "suite.ini";
  static constexpr const char* kDesignFile = "design.json";
  static constexpr const char* kLibraryFolder = "LIB";
  static constexpr const char* kPartsDatabase = "Parts.abd";

  SampleWorkspace(uint64_t seed, int bulkElements);
  // A workspace without libraries, with an empty design and parts database,
  // for libraries brought in from elsewhere.
  static SampleWorkspace empty();

  // In writing order: elements, symbols, packages, padstacks.
  const std::vector<SampleLibrary>& libraries() const { return libraries_; }
  // Library file names per kind (element, symbol, package, padstack) in search order.
  const std::array<std::vector<std::string>, 4>& searchSequences() const { return searchSequences_; }
  const kov::kernel::DesignData& design() const { return design_; }

  // Rows of table PartFields (every element with simulation data, in library
  // order), handed to `take` one at a time until it returns false.
  void forEachPartFieldsRow(const std::function<bool(const PartFieldsRow&)>& take) const;
  // suite.ini for a workspace in `workspaceDir` (absolute).
  std::string suiteProfile(const std::string& workspaceDir) const;

  // Writes the workspace into `dir`, replacing the files it writes and leaving
  // any other file alone. Every file is built beside its old one and the old
  // ones are replaced only when all are complete, so a failure leaves them as
  // they were. False with a reason in *error; *partFieldsRowCount (when
  // given) gets the number of rows written into the parts database.
  bool write(const std::string& dir, std::string* error, size_t* partFieldsRowCount = nullptr) const;

 private:
  SampleWorkspace() = default;
  void buildLibraries(uint64_t seed, int bulkElements);
  void buildDesign();

  std::vector<SampleLibrary> libraries_;
  std::array<std::vector<std::string>, 4> searchSequences_;
  std::array<std::vector<std::string>, 4> systemLibraries_;  // bare file names
  kov::kernel::DesignData design_;
};

}  // namespace kovlib
