// The kernel objects of a preview: design objects as they are, library objects
// under the reserved numbers (emptied first, renamed back, libraries closed),
// a padstack through its wrapping symbol, an element's symbols by position.
#include <gtest/gtest.h>

#include "PreviewTestSupport.h"
#include "catalogue/ProjectUsage.h"
#include "preview/PreviewObjects.h"

namespace kov::test {
namespace {

using preview::PreviewKind;

// Each collect runs through the fault-injecting kernel, so call counts and injected failures apply
// to the code under test.
class PreviewObjectsTest : public PreviewTest {
 protected:
  // An empty name leaves itemLibrary empty, so only the search sequence is tried. search is
  // indexed by kind number: 1 for symbol libraries, 2 for package ones and 3 for padstack ones.
  // Symbols get two libraries so that a name can be found in the second.
  preview::PreviewSources sources(const std::string& itemLibrary = "") {
    preview::PreviewSources s;
    s.itemLibrary = itemLibrary.empty() ? "" : libPath(itemLibrary);
    s.search[1] = {libPath("SYMS.SYMBOL"), libPath("MORE.SYMBOL")};
    s.search[2] = {libPath("PKGS.PACKAGE")};
    s.search[3] = {libPath("PADS.PADSTACK")};
    // Design lookups go through catalogue::findInProject on the same fault kernel, so they are
    // logged alongside the library calls.
    s.findInDesign = [this](PreviewKind kind, const std::string& name) {
      return catalogue::findInProject(kernel, static_cast<int>(kind), name);
    };
    return s;
  }
  preview::PreviewObjectsResult collect(const preview::PreviewRequest& request, const preview::PreviewSources& from) {
    // A fresh PreviewObjects is made for each call, so anything carried from one selection to the
    // next lives in the kernel, as the reserved numbers do.
    return preview::PreviewObjects(kernel).collect(request, from);
  }
  static preview::PreviewRequest single(PreviewKind kind, const std::string& name) {
    preview::PreviewRequest r;
    r.kind = kind;
    r.name = name;
    return r;
  }
  // Every element request is named E; only its symbol list and package vary.
  static preview::PreviewRequest element(std::vector<std::string> symbols, const std::string& package) {
    preview::PreviewRequest r;
    r.kind = PreviewKind::Element;
    r.name = "E";
    r.symbols = std::move(symbols);
    r.package = package;
    return r;
  }
};

TEST_F(PreviewObjectsTest, LibraryObjectsLoadUnderTheirReservedNumberWithTheirOwnName) {
  struct Case {
    PreviewKind kind;
    std::string name;
    std::string library;
    int32_t number;
    const char* kindName;
  };
  const std::vector<Case> cases = {
      {PreviewKind::Symbol, "RES", "SYMS.SYMBOL", kernel::kTempSymbol0, "SYMBOL"},
      {PreviewKind::Package, "0603", "PKGS.PACKAGE", kernel::kTempObject0, "PACKAGE"},
      {PreviewKind::Padstack, "VIA", "PADS.PADSTACK", kernel::kTempObject2, "PADSTACK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case loads one library object; its number is both the only entry of numbers and the
    // value of second.
    const preview::PreviewObjectsResult result = collect(single(c.kind, c.name), sources(c.library));
    EXPECT_EQ(result.error, 0);
    ASSERT_EQ(result.numbers, std::vector<int32_t>{c.number});
    EXPECT_EQ(result.second, c.number);
    EXPECT_EQ(nameOf(c.number), c.name);
    kernel::SymbolRecord record;
    // The record is read through the real kernel, not the wrapper, to check which kind was stored.
    ASSERT_GT(real.S_ReadSymbol(c.number, record), 0);
    EXPECT_STREQ(record.kindName, c.kindName);
    // This is checked inside the loop, so a library left open by one kind fails on that case.
    EXPECT_EQ(real.openLibraryCount(), 0);
    EXPECT_EQ(kernel.calls("E_OpenLibrary"), kernel.calls("E_CloseLibrary"));
  }
  // The padstack itself sits under its own reserved number, wrapped by -73201.
  EXPECT_EQ(nameOf(kernel::kTempObject1), "VIA");
  // Only the padstack case wraps, so across all three cases one symbol is created and one padstack
  // made.
  EXPECT_EQ(kernel.calls("S_CreateSymbol"), 1);
  EXPECT_EQ(kernel.calls("S_MakePadStack"), 1);
}

TEST_F(PreviewObjectsTest, DesignObjectsAreUsedWithTheirOwnNumbersWithoutOpeningALibrary) {
  const int32_t symbol = catalogue::findInProject(kernel, 1, "DSYM");
  const int32_t package = catalogue::findInProject(kernel, 2, "DPKG");
  ASSERT_GT(symbol, 0);
  ASSERT_GT(package, 0);
  EXPECT_EQ(collect(single(PreviewKind::Symbol, "DSYM"), sources()).numbers, std::vector<int32_t>{symbol});
  EXPECT_EQ(collect(single(PreviewKind::Package, "DPKG"), sources()).second, package);
  // DSYM sits at position 0 and RES at position 1, so numbering is by position even when a design
  // object takes the first place.
  const preview::PreviewObjectsResult mixed = collect(element({"DSYM", "RES"}, "DPKG"), sources());
  // The design's symbol keeps its number; the second symbol takes the second reserved one.
  EXPECT_EQ(mixed.numbers, (std::vector<int32_t>{symbol, kernel::kTempSymbol1}));
  EXPECT_EQ(mixed.second, package);
  // Only RES needs a library, hence one open; DSYM used its design number, so kTempSymbol0 stays
  // empty.
  EXPECT_EQ(kernel.calls("E_OpenLibrary"), 1);
  EXPECT_EQ(real.S_Symbol(kernel::kTempSymbol0), 0);
}

TEST_F(PreviewObjectsTest, TheItemLibraryComesBeforeTheSearchSequence) {
  // SAME is in both symbol libraries, told apart by their description.
  auto description = [&](int32_t number) {
    kernel::SymbolRecord record;
    return real.S_ReadSymbol(number, record) > 0 && record.description != nullptr ? std::string(record.description)
                                                                                  : std::string();
  };
  // With MORE.SYMBOL as the item library, its SAME, described "sequence", wins. Without an item
  // library, SYMS, the first of the sequence, gives the SAME described "library".
  EXPECT_EQ(description(collect(single(PreviewKind::Symbol, "SAME"), sources("MORE.SYMBOL")).numbers.at(0)),
            "sequence");
  EXPECT_EQ(description(collect(single(PreviewKind::Symbol, "SAME"), sources()).numbers.at(0)), "library");
  // Found in the second library of the sequence.
  EXPECT_EQ(nameOf(collect(single(PreviewKind::Symbol, "EXTRA"), sources()).numbers.at(0)), "EXTRA");
  EXPECT_EQ(real.openLibraryCount(), 0);
}

TEST_F(PreviewObjectsTest, AnElementsSymbolsTakeReservedNumbersByPositionAndItsPackageTheObjectNumber) {
  const preview::PreviewObjectsResult three = collect(element({"U1A", "U1B", "U1C"}, "0603"), sources());
  // Positions 0, 1 and 2 take -73000, -73001 and -73002, each one below the last.
  EXPECT_EQ(three.numbers, (std::vector<int32_t>{-73000, -73001, -73002}));
  EXPECT_EQ(three.second, kernel::kTempObject0);
  EXPECT_EQ(nameOf(-73001), "U1B");
  EXPECT_EQ(nameOf(kernel::kTempObject0), "0603");

  // Further symbols get further reserved numbers instead of failing.
  const preview::PreviewObjectsResult five = collect(element({"U1A", "U1B", "U1C", "U1D", "U1E"}, "0603"), sources());
  EXPECT_EQ(five.numbers, (std::vector<int32_t>{-73000, -73001, -73002, -73003, -73004}));
  EXPECT_EQ(nameOf(-73004), "U1E");
  EXPECT_EQ(real.openLibraryCount(), 0);
}

TEST_F(PreviewObjectsTest, ReservedNumbersRunOutAtTheFurthestOne) {
  // Index 99 still has a number and index 100 returns 0, so a hundred symbol positions exist in
  // all.
  EXPECT_EQ(preview::PreviewObjects::elementSymbolNumber(0), kernel::kTempSymbol0);
  EXPECT_EQ(preview::PreviewObjects::elementSymbolNumber(2), kernel::kTempSymbol2);
  EXPECT_EQ(preview::PreviewObjects::elementSymbolNumber(3), -73003);
  EXPECT_EQ(preview::PreviewObjects::elementSymbolNumber(99), kernel::kTempSymbolFurthest);
  EXPECT_EQ(preview::PreviewObjects::elementSymbolNumber(100), 0);
}

TEST_F(PreviewObjectsTest, ManySelectionsReuseTheReservedNumbersAndLeaveTheDesignAsItWas) {
  const int before = symbolMapCount();
  // Alternating packages and symbols make each round overwrite numbers already held. The last
  // round, 19, is odd, leaving EXTRA and SOT.
  for (int round = 0; round < 20; ++round) {
    collect(element({"U1A", "U1B", "U1C"}, round % 2 == 0 ? "0603" : "SOT"), sources());
    collect(single(PreviewKind::Symbol, round % 2 == 0 ? "RES" : "EXTRA"), sources());
    collect(single(PreviewKind::Padstack, "VIA"), sources());
  }
  // Loads into reserved numbers add nothing to the design's symbol map. After 60 collects only six
  // reserved numbers are held: three element symbols, the package, and the padstack with its
  // wrapper.
  EXPECT_EQ(symbolMapCount(), before);
  EXPECT_EQ(heldReserved(), (std::vector<int32_t>{-73000, -73001, -73002, -73100, -73200, -73201}));
  // Each load first emptied the number it reused.
  EXPECT_EQ(nameOf(-73000), "EXTRA");
  EXPECT_EQ(nameOf(-73100), "SOT");
  EXPECT_EQ(real.openLibraryCount(), 0);
}

TEST_F(PreviewObjectsTest, AnObjectInNoLibraryGivesNoNumberAndEmptiesItsReservedOne) {
  // RES first fills kTempSymbol0, so the next, failed load can be seen to empty it.
  collect(single(PreviewKind::Symbol, "RES"), sources());
  ASSERT_NE(real.S_Symbol(kernel::kTempSymbol0), 0);
  const preview::PreviewObjectsResult missing = collect(single(PreviewKind::Symbol, "NOWHERE"), sources());
  // A name found in no library still gives one entry, 0, and no error.
  EXPECT_EQ(missing.numbers, std::vector<int32_t>{0});
  EXPECT_EQ(missing.error, 0);
  EXPECT_EQ(real.S_Symbol(kernel::kTempSymbol0), 0);
  EXPECT_EQ(real.openLibraryCount(), 0);
}

TEST_F(PreviewObjectsTest, APadstackThatCannotBeWrappedGivesError76) {
  // Each of the three wrapping calls is failed in turn. Any one failing gives error 76, no numbers
  // and an empty wrapper number.
  for (const char* call : {"S_CreateSymbol", "S_MakePadStack", "S_LoadSymbol"}) {
    SCOPED_TRACE(call);
    kernel.clear();
    kernel.failOn(call);
    const preview::PreviewObjectsResult result = collect(single(PreviewKind::Padstack, "VIA"), sources());
    EXPECT_EQ(result.error, 76);
    EXPECT_EQ(result.numbers, std::vector<int32_t>{0});
    EXPECT_EQ(result.second, 0);
    // Nothing half made is left to draw.
    EXPECT_EQ(real.S_Symbol(kernel::kTempObject2), 0);
    EXPECT_EQ(real.openLibraryCount(), 0);
  }
  kernel.clear();
  // The call log is cleared so that the open count below covers only the design padstack's
  // collect.
  kernel.clearLog();
  // A padstack of the design is wrapped without a library.
  const preview::PreviewObjectsResult own = collect(single(PreviewKind::Padstack, "PAD1"), sources());
  // PAD1 is in the design, so it is wrapped under kTempObject2 with no library opened, even though
  // PADS.PADSTACK also holds it.
  EXPECT_EQ(own.error, 0);
  EXPECT_EQ(own.numbers, std::vector<int32_t>{kernel::kTempObject2});
  EXPECT_EQ(kernel.calls("E_OpenLibrary"), 0);
}

TEST_F(PreviewObjectsTest, EveryOpenedLibraryIsClosedWhenALoadFails) {
  // S_LoadSymbol fails for every load, so both symbols and the package come back 0, yet each
  // library opened must still be closed.
  kernel.failOn("S_LoadSymbol");
  const preview::PreviewObjectsResult result = collect(element({"U1A", "U1B"}, "0603"), sources());
  EXPECT_EQ(result.numbers, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(result.second, 0);
  EXPECT_GT(kernel.calls("E_OpenLibrary"), 0);
  EXPECT_EQ(kernel.calls("E_OpenLibrary"), kernel.calls("E_CloseLibrary"));
  EXPECT_EQ(real.openLibraryCount(), 0);
}

TEST_F(PreviewObjectsTest, SymbolFieldsSplitAtCommasWithBlanksTrimmed) {
  struct Case {
    std::string field;
    std::vector<std::string> names;
  };
  // Empty text gives no names. Blanks around a name are trimmed, and an empty piece between commas
  // is dropped.
  const std::vector<Case> cases = {
      {"", {}}, {"RES", {"RES"}}, {"U1A,U1B,U1C", {"U1A", "U1B", "U1C"}}, {" A , B ,,C ", {"A", "B", "C"}}};
  for (const Case& c : cases) EXPECT_EQ(preview::splitSymbolField(c.field), c.names) << c.field;
}

}  // namespace
}  // namespace kov::test
