/*
 * Adapts the sample writer to the explorer's partsdb rules: the search sequence, held as a plain
 * vector, is copied into a LibraryList whose count follows its entries and is asked where a
 * library stands; row building forwards to PartFieldsRowFor unchanged.
 */
#include "DescriptionFields.h"

#include "host/ExplorerSettings.h"

namespace kovlib {

kov::partsdb::SequenceState searchSequenceState(const std::string& libraryFile,
                                                const std::vector<std::string>& searchSequence) {
  kov::host::LibraryList devlibs;
  devlibs.entries.insert(devlibs.entries.end(), searchSequence.begin(), searchSequence.end());
  devlibs.count = devlibs.upperBound();
  return kov::partsdb::SearchSequenceState(devlibs, libraryFile);
}

std::optional<PartFieldsRow> partFieldsRow(const std::string& name, const std::string& description,
                                           const std::string& libraryFile, kov::partsdb::SequenceState sequence) {
  return kov::partsdb::PartFieldsRowFor(name, description, libraryFile, sequence);
}

}  // namespace kovlib
