#include "support/FieldParser.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

namespace kov::support {

std::string ParsedCommand::field(int i) const {
  if (i < 1 || i > count()) return std::string();
  return fields[static_cast<std::size_t>(i)];
}

double ParsedCommand::value(int i) const {
  if (i < 1 || i > count()) return 0.0;
  return values[static_cast<std::size_t>(i)];
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

double CommandFieldValue(std::string_view s) {
  if (s.empty()) return 0.0;
  std::string text(s);
  if (auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';

  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // Mantissa: digits, optionally a point and more digits; at least one digit.
  std::string number;
  int integerDigits = 0;         // significant digits before the point
  int leadingFractionZeros = 0;  // zeros right after the point before the first non-zero digit
  bool sawNonZero = false;
  bool anyDigit = false;
  while (i < n && IsDigit(text[i])) {
    if (text[i] != '0') sawNonZero = true;
    if (sawNonZero) ++integerDigits;
    number += text[i++];
    anyDigit = true;
  }
  if (i < n && text[i] == '.') {
    number += text[i++];
    while (i < n && IsDigit(text[i])) {
      if (text[i] != '0') sawNonZero = true;
      if (!sawNonZero) ++leadingFractionZeros;
      number += text[i++];
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0.0;
  if (!sawNonZero) return 0.0;

  // Exponent ("E" or, as the platform's parse also allows, "D"), only when
  // digits follow.
  long long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      expNegative = text[j] == '-';
      ++j;
    }
    if (j < n && IsDigit(text[j])) {
      while (j < n && IsDigit(text[j])) {
        if (exponent < 1000000000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (expNegative) exponent = -exponent;
    }
  }
  number += 'e';
  number += std::to_string(exponent);

  double value = 0.0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Decimal order of magnitude decides between overflow and underflow.
    const long long order = integerDigits > 0 ? exponent + integerDigits - 1 : exponent - leadingFractionZeros - 1;
    value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

ParsedCommand ParseCommandFields(std::string_view s) {
  ParsedCommand result;
  auto store = [&result](std::string_view f) {
    result.fields.emplace_back(f);
    result.values.push_back(CommandFieldValue(f));
  };

  // Positions are 1-based as in the protocol's description; s[p - 1] is the
  // character at p.
  const std::size_t len = s.size();
  std::size_t p = 1;
  for (;;) {
    if (p < len && s[p - 1] == '"') {
      const std::size_t close = s.find('"', p);  // index p is position p + 1
      if (close == std::string_view::npos) {
        // No closing quote: the rest of the string is the field.
        store(s.substr(p));
        break;
      }
      const std::size_t comma = s.find(',', close);
      const std::size_t e = comma == std::string_view::npos ? len : comma;  // position before the comma
      store(s.substr(p, e - p - 1));
      p = e + 2;
      if (p > len) break;
      continue;
    }
    const std::size_t comma = p <= len ? s.find(',', p - 1) : std::string_view::npos;
    if (comma != std::string_view::npos) {
      store(s.substr(p - 1, comma - (p - 1)));
      p = comma + 2;
      if (p <= len) continue;
    }
    store(p <= len ? s.substr(p - 1) : std::string_view());
    break;
  }
  result.values[0] = static_cast<double>(result.count());
  return result;
}

}  // namespace kov::support
