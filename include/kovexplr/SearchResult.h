#pragma once
// The drop record of a transfer between libraries, as the host keeps it
// between the explorer's upload and its request.
#include <cstdint>
#include <string>

struct EXP_SEARCHRESULT {
  int32_t Status = 0;   // per-object status of a transfer
  std::string Name;     // object name
  std::string Library;  // library file of the object
  bool operator==(const EXP_SEARCHRESULT&) const = default;
};
