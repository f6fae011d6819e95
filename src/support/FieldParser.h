#pragma once
// The field parser of the suite's support library: splits the comma-separated
// command strings that suite modules exchange into fields and their numbers.
#include <string>
#include <string_view>
#include <vector>

namespace kov::support {

// One parsed command string. Fields are numbered from 1; entry 0 of `fields`
// is unused (empty) and entry 0 of `values` holds the field count, so that
// values[i] is the number in fields[i].
struct ParsedCommand {
  std::vector<std::string> fields{std::string()};
  std::vector<double> values{0.0};

  // Field i, or "" when the command has no field i (also for i < 1).
  std::string field(int i) const;
  // Number in field i, or 0 when the command has no field i.
  double value(int i) const;
  int count() const { return static_cast<int>(fields.size()) - 1; }
};

// Splits s at ",". A field that starts with a double quote runs to the next
// double quote and keeps its commas; when such a field ends the string its
// last character is dropped. A trailing comma gives a final empty field and
// the empty string one empty field. An opening quote without a closing one
// takes the rest of the string as its field.
ParsedCommand ParseCommandFields(std::string_view s);

// The leading number of s, with its first "," read as the decimal point
// ("1,5" gives 1.5, "12abc" 12). Leading blanks are skipped; a string
// without a leading number gives 0.
double CommandFieldValue(std::string_view s);

}  // namespace kov::support
