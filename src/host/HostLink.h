#pragma once
// The explorer's link to its host: the drop records passed both ways, the
// server path, the clipboard formats of the four kinds, the last command, the
// window whose state is published, and the events raised to the host.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kovexplr/SearchResult.h"
#include "support/FieldParser.h"

namespace kov::controls {
class Form;
}

namespace kov::host {

// Clipboard format numbers of the four kinds, from the kernel's shared strings.
struct ClipboardFormats {
  int32_t part = 0;
  int32_t symbol = 0;
  int32_t package = 0;
  int32_t padstack = 0;
};

struct HostLink {
  std::vector<EXP_SEARCHRESULT> dropData;     // filled by SetDropData
  std::vector<EXP_SEARCHRESULT> dropResults;  // delivered to the host by LoadDropData
  std::string serverPath;                     // SeverPath as the host set it
  std::string trimmedServerPath;              // taken once at start-up
  ClipboardFormats clipboardFormats;
  support::ParsedCommand parsedCommand;  // the last command string, parsed
  controls::Form* mainForm = nullptr;    // the explorer window, set at start-up

  // Events of the explorer, raised to the host entry object.
  std::function<void(std::string& module, std::string& command)> NotifyClass;
  std::function<void()> UploadDropData;
};

}  // namespace kov::host
