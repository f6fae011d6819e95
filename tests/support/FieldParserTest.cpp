/*
 * Checks ParseCommandFields, which splits at commas, and CommandFieldValue, which reads a leading
 * number. It covers a table of splits that pins where a double quote groups commas, a table of
 * number texts, overflow to infinity, and a seeded random property test. A ParsedCommand keeps
 * slot 0 apart: an empty field whose value is the field count. That way field n and value n match
 * the 1-based field number, and each value is CommandFieldValue of its field.
 */
#include "support/FieldParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kov::support {
namespace {

struct ParseCase {
  const char* name;
  std::string input;
  std::vector<std::string> fields;  // fields 1..n
};

class ParseCommandFieldsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandFieldsTest, SplitsIntoNumberedFields) {
  const ParseCase& c = GetParam();
  const ParsedCommand parsed = ParseCommandFields(c.input);

  // count() equals the number of fields, while both vectors are one longer because of slot 0.
  ASSERT_EQ(parsed.count(), static_cast<int>(c.fields.size()));
  ASSERT_EQ(parsed.fields.size(), c.fields.size() + 1);
  ASSERT_EQ(parsed.values.size(), c.fields.size() + 1);
  EXPECT_EQ(parsed.fields[0], "");
  EXPECT_EQ(parsed.values[0], static_cast<double>(c.fields.size()));
  for (std::size_t i = 0; i < c.fields.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    EXPECT_EQ(parsed.field(n), c.fields[i]) << "field " << n;
    EXPECT_EQ(parsed.value(n), CommandFieldValue(c.fields[i])) << "value " << n;
  }
  // Asking past either end gives the empty field and 0.
  EXPECT_EQ(parsed.field(0), "");
  EXPECT_EQ(parsed.field(parsed.count() + 1), "");
  EXPECT_EQ(parsed.field(-1), "");
  EXPECT_EQ(parsed.value(parsed.count() + 1), 0.0);
}

// A quote that starts a field with text after it groups commas, while a quote elsewhere, or as the
// last character, is ordinary text. An unclosed quote takes the rest. A quoted field followed by a
// final comma gives no trailing empty field, unlike "A,B,". Each case's name becomes the test
// name.
INSTANTIATE_TEST_SUITE_P(
    Commands, ParseCommandFieldsTest,
    testing::Values(ParseCase{"ModuleAndVerb", "KOVEXPLR,MN", {"KOVEXPLR", "MN"}},
                    ParseCase{"Broadcast", "All,CLOSE_ACCESS", {"All", "CLOSE_ACCESS"}},
                    ParseCase{"ThreeFields", "KOVWINXP,DROP,KOVEXPLR", {"KOVWINXP", "DROP", "KOVEXPLR"}},
                    ParseCase{"TrailingCommaGivesFinalEmptyField", "A,B,", {"A", "B", ""}},
                    ParseCase{"EmptyStringGivesOneEmptyField", "", {""}}, ParseCase{"OnlyCommas", ",,", {"", "", ""}},
                    ParseCase{"EmptyMiddleField", "a,,b", {"a", "", "b"}},
                    ParseCase{"NoComma", "SHUTDOWN", {"SHUTDOWN"}}, ParseCase{"BlanksKept", " a , b ", {" a ", " b "}},
                    ParseCase{"QuotedFieldKeepsCommas", "\"a,b\",c", {"a,b", "c"}},
                    ParseCase{"QuotedFieldInTheMiddle", "x,\"a,b,c\",y", {"x", "a,b,c", "y"}},
                    ParseCase{"QuotedFieldEndingTheStringDropsClosingQuote", "x,\"a,b\"", {"x", "a,b"}},
                    ParseCase{"QuotedFieldEndingTheStringDropsItsLastCharacter", "\"ab\"cd", {"ab\"c"}},
                    ParseCase{"TextAfterClosingQuoteStaysUpToTheComma", "\"ab\"cd,x", {"ab\"c", "x"}},
                    ParseCase{"QuotedFieldThenTrailingCommaEndsWithoutEmptyField", "\"a\",", {"a"}},
                    ParseCase{"EmptyQuotedField", "\"\",x", {"", "x"}},
                    ParseCase{"TwoQuotedFields", "\"a,1\",\"b,2\"", {"a,1", "b,2"}},
                    ParseCase{"UnclosedQuoteTakesTheRest", "\"ab,cd", {"ab,cd"}},
                    ParseCase{"UnclosedQuoteAfterAField", "x,\"ab,cd", {"x", "ab,cd"}},
                    ParseCase{"LoneQuoteIsAnOrdinaryField", "\"", {"\""}},
                    ParseCase{"QuoteAsLastCharacterIsAnOrdinaryField", "a,\"", {"a", "\""}},
                    ParseCase{"QuoteInsideAFieldIsOrdinary", "a\"b,c", {"a\"b", "c"}},
                    ParseCase{"NumericFields", "KOVEXPLR,1,5,-1", {"KOVEXPLR", "1", "5", "-1"}},
                    ParseCase{"StateRecord",
                              "Library Explorer : ( /lib ),0,0,-1,0",
                              {"Library Explorer : ( /lib )", "0", "0", "-1", "0"}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(ParseCommandFieldsValues, ValuesFollowTheFields) {
  // Trace: there are eight fields, so values[0] is 8. Caption reads 0, and the quoted "1,5" reads
  // 1.5 with the comma as decimal mark. 12abc reads 12, " 7" skips its blank to give 7, and the
  // final empty field reads 0.
  const ParsedCommand parsed = ParseCommandFields("Caption,2,0,-1,\"1,5\",12abc, 7,");
  ASSERT_EQ(parsed.count(), 8);
  const std::vector<double> expected{8, 0, 2, 0, -1, 1.5, 12, 7, 0};
  EXPECT_EQ(parsed.values, expected);
}

struct ValueCase {
  std::string text;
  double value;
};

class CommandFieldValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(CommandFieldValueTest, ReadsTheLeadingNumber) {
  const ValueCase& c = GetParam();
  EXPECT_DOUBLE_EQ(CommandFieldValue(c.text), c.value) << '"' << c.text << '"';
}

// Leading blanks or tabs are skipped. A comma or dot is the decimal mark, and reading stops at a
// second one. E or D starts an exponent, which is ignored when incomplete. Hex, inf and nan read
// 0. A value too small becomes 0, and one just past the signed 32-bit range is kept.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CommandFieldValueTest,
    testing::Values(ValueCase{"", 0}, ValueCase{"0", 0}, ValueCase{"42", 42}, ValueCase{"-1", -1}, ValueCase{"+7", 7},
                    ValueCase{"1,5", 1.5}, ValueCase{"1.5", 1.5}, ValueCase{"1,5,7", 1.5}, ValueCase{"1.5,7", 1.5},
                    ValueCase{"12abc", 12}, ValueCase{"  42", 42}, ValueCase{"\t-2.5x", -2.5}, ValueCase{"abc", 0},
                    ValueCase{"-", 0}, ValueCase{".", 0}, ValueCase{",5", 0.5}, ValueCase{".25", 0.25},
                    ValueCase{"3.", 3}, ValueCase{"1e3", 1000}, ValueCase{"1E+2x", 100}, ValueCase{"25e-1", 2.5},
                    ValueCase{"1D2", 100}, ValueCase{"1e", 1}, ValueCase{"1e+", 1}, ValueCase{"0x10", 0},
                    ValueCase{"inf", 0}, ValueCase{"nan", 0}, ValueCase{"007", 7}, ValueCase{"0.000", 0},
                    ValueCase{"1e-400", 0}, ValueCase{"2147483648", 2147483648.0}));

TEST(CommandFieldValueRange, HugeNumbersOverflowToInfinity) {
  // Exponent overflow gives infinity with the mantissa's sign, even for a twenty-digit exponent.
  EXPECT_TRUE(std::isinf(CommandFieldValue("1e400")));
  EXPECT_GT(CommandFieldValue("1e400"), 0);
  EXPECT_LT(CommandFieldValue("-12e99999999999999999999"), 0);
  EXPECT_TRUE(std::isinf(CommandFieldValue("-12e99999999999999999999")));
}

// This is a reference split with no quote handling. It always gives at least one part, so "" gives
// {""} and "a," gives {"a", ""}.
std::vector<std::string> SplitAtCommas(const std::string& s) {
  std::vector<std::string> parts{std::string()};
  for (char c : s) {
    if (c == ',')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// Random strings made mostly of quotes and commas: the parser always ends,
// every field is a piece of the input, and without quotes it is a plain split.
TEST(ParseCommandFieldsProperty, RandomQuotesAndCommas) {
  // The fixed seed makes every run see the same 20000 strings. The alphabet counts the quote twice
  // and the comma three times so both come up often, and lengths run from 0 to 24.
  std::mt19937 random(20240611u);
  const std::string alphabet = "\"\",,,ab1 ";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    const int n = length(random);
    for (int i = 0; i < n; ++i) s += alphabet[pick(random)];

    const ParsedCommand parsed = ParseCommandFields(s);
    // The field count is at least one and at most the commas plus one. values has one entry per
    // field slot, with values[0] equal to the count.
    ASSERT_GE(parsed.count(), 1) << s;
    ASSERT_EQ(parsed.values.size(), parsed.fields.size()) << s;
    ASSERT_EQ(parsed.values[0], parsed.count()) << s;
    std::size_t commas = 0;
    for (char c : s) commas += c == ',';
    ASSERT_LE(static_cast<std::size_t>(parsed.count()), commas + 1) << s;
    std::size_t total = 0;
    for (int i = 1; i <= parsed.count(); ++i) {
      const std::string f = parsed.field(i);
      // Each field must occur somewhere in the input, and together the fields are no longer than
      // the input.
      ASSERT_NE(s.find(f), std::string::npos) << s << " field " << i;
      total += f.size();
    }
    ASSERT_LE(total, s.size()) << s;
    // Without any quote the parse must equal the plain split, with slot 0 left out.
    if (s.find('"') == std::string::npos) {
      const std::vector<std::string> expected = SplitAtCommas(s);
      ASSERT_EQ(std::vector<std::string>(parsed.fields.begin() + 1, parsed.fields.end()), expected) << s;
    }
  }
}

}  // namespace
}  // namespace kov::support
