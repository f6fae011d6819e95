/*
 * Reads from the format-to-text map. A format the data does not offer reads as empty text, and
 * formats() lists the format numbers in ascending order, the order std::map keeps.
 */
#include "controls/DragData.h"

namespace kov::controls {

std::string DragData::data(int format) const {
  auto it = data_.find(format);
  return it == data_.end() ? std::string() : it->second;
}

std::vector<int> DragData::formats() const {
  std::vector<int> result;
  result.reserve(data_.size());
  for (const auto& entry : data_) result.push_back(entry.first);
  return result;
}

}  // namespace kov::controls
