// The S-expression reader: lists, atoms kept as written, strings with their
// escapes, numbers, and refusals with their line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/SExpression.h"

namespace kov::support {
namespace {

TEST(SExpressionTest, ReadsNestedListsAtomsAndStrings) {
  const std::string text =
      "(kicad_symbol_lib (version 20211014)\n"
      "  (symbol \"R_\\\"1\\\"\" (in_bom yes)\n"
      "    (property \"Value\" \"a\\\\b\\nc\" (at 0 -1.27 90))\n"
      "    (pin passive line (at 0 3.81 270) (length 1.27) (name \"~\") (number \"1\"))))\n";
  SParseError error;
  // A false result means refusal; on refusal, error holds the line and the reason.
  const auto root = parseSExpression(text, &error);
  ASSERT_TRUE(root) << error.line << ": " << error.reason;
  EXPECT_EQ(root->head(), "kicad_symbol_lib");
  // find gives the first child list whose head matches; at(1) is the element after that head.
  EXPECT_EQ(root->find("version")->at(1)->value(), "20211014");

  const SNode* symbol = root->find("symbol");
  ASSERT_NE(symbol, nullptr);
  // Lines count from 1, and a list carries the line of its opening parenthesis: "(symbol" starts
  // on the second line.
  EXPECT_EQ(symbol->line, 2);
  EXPECT_EQ(symbol->at(1)->type, SNode::Type::String);
  EXPECT_EQ(symbol->at(1)->value(), "R_\"1\"");
  const SNode* value = symbol->find("property");
  // The file text a\\b\nc decodes to a, backslash, b, newline, c.
  EXPECT_EQ(value->at(2)->value(), "a\\b\nc");
  EXPECT_EQ(value->find("at")->at(2)->value(), "-1.27");  // numbers stay as written
  // number() converts the kept text only when asked.
  EXPECT_EQ(value->find("at")->at(2)->number(), -1.27);

  const SNode* pin = symbol->find("pin");
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->line, 4);
  EXPECT_EQ(pin->at(1)->value(), "passive");
  EXPECT_EQ(pin->find("name")->at(1)->value(), "~");
  EXPECT_EQ(symbol->findAll("property").size(), 1u);
  EXPECT_EQ(symbol->find("nothing"), nullptr);
  // An index past the end gives nullptr rather than failing.
  EXPECT_EQ(pin->at(99), nullptr);
  // root->at(1) is the list (version 20211014), whose first item is the atom "version"; asking an
  // atom for its head gives "".
  EXPECT_EQ(root->at(1)->at(0)->head(), "");  // an atom has no head
}

TEST(SExpressionTest, NumbersAreWholeDecimalAtomsOnly) {
  // Read as a number: an optional sign, digits, and at most one point, which may lead as in ".5".
  // An exponent, hex, "inf", a lone sign, a second point, a quoted string and a word all give
  // nullopt.
  const auto root = parseSExpression("(n 3 -0.5 +2 1.27 .5 1e3 0x10 inf - 1.2.3 \"4\" F.Cu)");
  ASSERT_TRUE(root);
  const std::optional<double> expected[] = {3,
                                            -0.5,
                                            2,
                                            1.27,
                                            0.5,
                                            std::nullopt,
                                            std::nullopt,
                                            std::nullopt,
                                            std::nullopt,
                                            std::nullopt,
                                            std::nullopt,
                                            std::nullopt};
  // 13 items: the head n plus the 12 values, so the loop offsets by one to skip the head.
  ASSERT_EQ(root->items.size(), 13u);
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(root->items[i + 1].number(), expected[i]) << root->items[i + 1].text;
}

// A text either reader refuses, and where and why.
struct Refusal {
  const char* text;
  int line;
  const char* reason;
};

void expectRefusal(const Refusal& c, const SParseError& error) {
  EXPECT_EQ(error.line, c.line) << c.text;
  EXPECT_EQ(error.reason, c.reason) << c.text;
}

TEST(SExpressionTest, RefusesMalformedTextWithTheLine) {
  const Refusal cases[] = {
      {"", 1, "no expression"},
      {"  \n ", 2, "no expression"},
      {"(a\n(b c)\n", 1, "list not closed"},
      {"(a\n (b\n c)", 1, "list not closed"},
      {"(a))", 1, "')' without a list to close"},
      {"(a)\n(b)", 2, "text after the end of the expression"},
      {"word (a)", 1, "text outside a list"},
      {"(a\n \"open\n string)", 2, "string not closed"},
      {"(a \"x\\ty\")", 1, "unknown escape \\t in a string"},
      {"(a \"x\\", 1, "string not closed"},
  };
  for (const Refusal& c : cases) {
    SParseError error;
    EXPECT_FALSE(parseSExpression(c.text, &error)) << c.text;
    expectRefusal(c, error);
  }
}

TEST(SExpressionTest, NestingIsBounded) {
  // Exactly kMaxSDepth nested lists parse; one level more is refused.
  const std::string deep = std::string(kMaxSDepth, '(') + std::string(kMaxSDepth, ')');
  EXPECT_TRUE(parseSExpression(deep));
  const std::string deeper = std::string(kMaxSDepth + 1, '(') + std::string(kMaxSDepth + 1, ')');
  SParseError error;
  EXPECT_FALSE(parseSExpression(deeper, &error));
  EXPECT_EQ(error.reason, "lists nested too deep");
}

// Type, text, line and child count are compared at every level, so a difference anywhere in the
// tree, even only in a line number, fails.
bool sameTree(const SNode& a, const SNode& b) {
  if (a.type != b.type || a.text != b.text || a.line != b.line || a.items.size() != b.items.size()) return false;
  for (std::size_t i = 0; i < a.items.size(); ++i)
    if (!sameTree(a.items[i], b.items[i])) return false;
  return true;
}

// The item reader yields the outer list's elements exactly as the whole-text
// reader builds them, also when atoms, strings and lines straddle the blocks
// read from a file.
TEST(SExpressionTest, ItemReaderMatchesTheWholeTextReader) {
  // Each symbol spans two lines and holds one string with an escaped quote and one with a newline
  // inside, so line counting also advances within strings.
  std::string text = "(kicad_symbol_lib (version 20211014)\n";
  for (int i = 0; i < 4000; ++i)
    text += "  (symbol \"S" + std::to_string(i) + "\\\"q\" (pin passive line (at 1.27 -" + std::to_string(i) +
            ".5 90))\n    (property \"Value\" \"two\nlines\"))\n";
  text += ")\n";
  const auto whole = parseSExpression(text);
  ASSERT_TRUE(whole);

  // The file is written and then rewound so that the reader starts at offset 0.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  // One loop body checks both the file-backed and the text-backed reader; i starts at 1 because
  // items[0] of the whole tree is the head atom.
  for (int from = 0; from < 2; ++from) {
    SItemReader fromFile(file);
    SItemReader fromText(text);
    SItemReader& reader = from == 0 ? fromFile : fromText;
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.head(), "kicad_symbol_lib");
    std::size_t i = 1;
    // next gives an empty result both at the end and on a refusal; done() tells the two apart.
    while (auto item = reader.next()) {
      ASSERT_LT(i, whole->items.size());
      const SNode& expected = whole->items[i++];
      EXPECT_TRUE(sameTree(*item, expected)) << "item from line " << expected.line;
    }
    EXPECT_TRUE(reader.done()) << reader.error().line << ": " << reader.error().reason;
    EXPECT_EQ(i, whole->items.size());
    // The offset after the last item equals the full text length, so the trailing newline is
    // consumed too.
    EXPECT_EQ(reader.offset(), text.size());
  }
  std::fclose(file);
}

TEST(SExpressionTest, ItemReaderRefusesWithTheLine) {
  const Refusal cases[] = {
      {"", 1, "no expression"},
      {"x (a)", 1, "text outside a list"},
      {"(\"lib\" (a))", 1, "the list has no head word"},
      {"(lib (a)\n (b", 2, "list not closed"},
      {"(lib (a)\n", 1, "list not closed"},
      {"(lib (a))\n(b)", 2, "text after the end of the expression"},
      {"(lib (a)))", 1, "')' without a list to close"},
      {"(lib\n (a \"x\\q\"))", 2, "unknown escape \\q in a string"},
  };
  for (const Refusal& c : cases) {
    SItemReader reader{std::string_view(c.text)};
    // If open fails, no items are read. Either way done() must be false and error() must describe
    // the refusal.
    if (reader.open()) {
      while (reader.next()) {
      }
    }
    EXPECT_FALSE(reader.done()) << c.text;
    expectRefusal(c, reader.error());
  }
}

}  // namespace
}  // namespace kov::support
