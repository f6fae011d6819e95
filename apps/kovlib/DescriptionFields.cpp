#include "DescriptionFields.h"

#include "host/ExplorerSettings.h"

namespace kovlib {

std::optional<PartFieldsRow> partFieldsRow(const std::string& name, const std::string& description,
                                           const std::string& libraryFile,
                                           const std::vector<std::string>& searchSequence) {
  kov::host::LibraryList devlibs;
  devlibs.entries.insert(devlibs.entries.end(), searchSequence.begin(), searchSequence.end());
  devlibs.count = devlibs.upperBound();
  return kov::partsdb::PartFieldsRowFor(name, description, libraryFile,
                                        kov::partsdb::SearchSequenceState(devlibs, libraryFile),
                                        kov::partsdb::NameTrim::Keep);
}

}  // namespace kovlib
