/*
 * Accessors over the LibObject variant for its kind, name and description, plus a join of field
 * lists with kFieldSep.
 */
#include "kernel/Objects.h"

namespace kov::kernel {

ObjectKind kindOf(const LibObject& o) {
  // The kind comes from the variant's alternative order; any index past 2 maps to Padstack.
  switch (o.index()) {
    case 0: return ObjectKind::Element;
    case 1: return ObjectKind::Symbol;
    case 2: return ObjectKind::Package;
    default: return ObjectKind::Padstack;
  }
}

const std::string& nameOf(const LibObject& o) {
  return std::visit([](const auto& v) -> const std::string& { return v.name; }, o);
}

const std::string& descriptionOf(const LibObject& o) {
  return std::visit([](const auto& v) -> const std::string& { return v.description; }, o);
}

void setName(LibObject& o, std::string name) {
  std::visit([&](auto& v) { v.name = std::move(name); }, o);
}

// The separator goes only between fields, so one field gives itself and an empty list gives an
// empty string.
std::string joinFields(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += kFieldSep;
    out += fields[i];
  }
  return out;
}

std::string elementDescription(const std::string& package, const std::vector<std::string>& tenFields) {
  return package + " " + joinFields(tenFields);
}

}  // namespace kov::kernel
