/*
 * Checks the message table that maps ids to translated texts. lookup returns the translation for
 * an id, or else the default text it is given; load reads tab-separated id and text lines from one
 * file; loadForLanguage picks a messages.<language>.txt file from a folder. Each test gets a fresh
 * temporary folder and an empty table from the fixture, and add, load and clear change that table
 * between lookups.
 */
#include "support/Messages.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/TempFolder.h"

namespace kov::support {
namespace {

using test::TempFolder;

class MessagesTest : public testing::Test {
 protected:
  TempFolder folder_;
  Messages messages_;
};

// With nothing loaded, lookup hands back the default byte for byte, blanks and the empty string
// included, and the table stays empty.
TEST_F(MessagesTest, WithoutTranslationsTheDefaultComesBackExactly) {
  EXPECT_EQ(messages_.lookup("Can't open library: ", "99361"), "Can't open library: ");
  EXPECT_EQ(messages_.lookup(" not found", "99962"), " not found");
  EXPECT_EQ(messages_.lookup("", "1"), "");
  EXPECT_EQ(messages_.size(), 0u);
}

// A German file with the kinds of lines a translator's file holds.
const std::string kGerman =
    "\xEF\xBB\xBF# Explorer messages, German\r\n"
    "\r\n"
    "99361\tBibliothek kann nicht ge\xC3\xB6\x66\x66net werden: \r\n"
    "3355 \tmit Leerzeichen\n"
    "3355\tohne Leerzeichen\n"
    "99899\tVorlage ung\xC3\xBCltig.\\nZeile zwei\n"
    "5000\tPfad C:\\\\KOV\n"
    "no tab here\n"
    "\tempty id\n"
    "5001\t\n"
    "5002\tkaputt \xC3\n"
    "5003\tfirst\n"
    "5003\tsecond\n"
    " 5004\tleading blank id\n";

struct LookupCase {
  const char* id;
  const char* defaultText;
  std::string expected;
};

// Of the fourteen lines, seven entries survive: 99361, "3355 ", 3355, 99899, 5000, one 5003 and "
// 5004". The header, the blank line and the no-tab, empty-id, empty-text and broken-UTF-8 lines
// are dropped. The escaped \n becomes a newline, the doubled backslash one backslash, and the CR
// of a CRLF end is not kept in the text.
TEST_F(MessagesTest, TranslationFileLinesAndIdentifiers) {
  TempFolder::writeFile(folder_ / "messages.de.txt", kGerman);
  // Asserted, so a failed load stops the test instead of turning every row into a misleading
  // default.
  ASSERT_TRUE(messages_.load(folder_ / "messages.de.txt"));
  const LookupCase cases[] = {
      {"99361", "Can't open library: ", "Bibliothek kann nicht ge\xC3\xB6\x66\x66net werden: "},
      {"3355 ", "x", "mit Leerzeichen"},  // the trailing blank belongs to the id
      {"3355", "x", "ohne Leerzeichen"},
      {"99899", "Model Template File Invalid.", "Vorlage ung\xC3\xBCltig.\nZeile zwei"},
      {"5000", "x", "Pfad C:\\KOV"},
      {"5003", "x", "second"},  // a later line for the same id replaces the earlier
      {" 5004", "x", "leading blank id"},
      {"5004", "default kept", "default kept"},
      // Bad lines are skipped: no tab, empty id, empty text, broken UTF-8.
      {"no tab here", "default kept", "default kept"},
      {"", "default kept", "default kept"},
      {"5001", "default kept", "default kept"},
      {"5002", "default kept", "default kept"},
      {"# Explorer messages, German", "default kept", "default kept"},
      {"99362", "Can't quit at this time", "Can't quit at this time"},
  };
  for (const LookupCase& c : cases)
    EXPECT_EQ(messages_.lookup(c.defaultText, c.id), c.expected) << "id '" << c.id << "'";
  EXPECT_EQ(messages_.size(), 7u);
}

// A failed load, whether the path is missing or names a directory, returns false and leaves
// entries already in the table; only clear empties it.
TEST_F(MessagesTest, MissingFileFailsAndKeepsTable) {
  messages_.add("1", "eins");
  EXPECT_FALSE(messages_.load(folder_ / "absent.txt"));
  EXPECT_FALSE(messages_.load(folder_.path()));
  EXPECT_EQ(messages_.lookup("one", "1"), "eins");
  messages_.clear();
  EXPECT_EQ(messages_.lookup("one", "1"), "one");
}

TEST_F(MessagesTest, LanguageFileChosenByLanguage) {
  TempFolder::writeFile(folder_ / "messages.de.txt", "39171\t&Ja\n");
  TempFolder::writeFile(folder_ / "messages.ja.txt", "39171\t\xE3\x81\xAF\xE3\x81\x84(&Y)\n");
  TempFolder::writeFile(folder_ / "messages.pt_BR.txt", "39171\t&Sim\n");
  struct Case {
    const char* language;
    bool loaded;
    std::string expected;
  };
  const Case cases[] = {{"de", true, "&Ja"},          {"ja", true, "\xE3\x81\xAF\xE3\x81\x84(&Y)"},
                        {"de_DE.UTF-8", true, "&Ja"}, {"pt_BR", true, "&Sim"},
                        {"pt_PT", false, "&Yes"},     {"fr", false, "&Yes"},  // no file: back to the English defaults
                        {"", false, "&Yes"},          {"../de", false, "&Yes"}};
  for (const Case& c : cases) {
    // The stale entry added before each call shows that loadForLanguage drops the old table even
    // when no file is found, since the default then comes back. de_DE.UTF-8 reaches the de file,
    // while pt_PT, fr, the empty language and ../de load nothing.
    messages_.add("39171", "stale");  // what a previous language left
    EXPECT_EQ(messages_.loadForLanguage(folder_.path(), c.language), c.loaded) << c.language;
    EXPECT_EQ(messages_.lookup("&Yes", "39171"), c.expected) << c.language;
  }
}

}  // namespace
}  // namespace kov::support
