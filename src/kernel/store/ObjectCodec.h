#pragma once
// Internal helpers of the object codec (encodeObjectBody/decodeObject live in LibraryFile.h).
#include "kernel/Objects.h"

namespace kov::kernel {

class ObjectCodec {
 public:
  // True when every enumerated field holds a known value, so that the stored body
  // decodes again; the library refuses to store anything else.
  static bool storable(const LibObject& obj);
};

}  // namespace kov::kernel
