// What the user sees while a listing reads through the kernel: the busy
// pointer and the "Scanning: " status are shown, and the window has had the
// chance to redraw, before the kernel is asked; the default pointer after.
#include "catalogue/CatalogueTestSupport.h"

namespace kov::test {
namespace {

struct ScanCase {
  const char* name;
  const char* key;
  const char* firstCall;  // the first kernel call of the scan
  const char* library;    // what the status names ("" for the project library)
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ScanFeedbackTest : public CatalogueTest, public ::testing::WithParamInterface<ScanCase> {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    writeElements("BIG.PART", 120);
    writeLibrary("IC.SYMBOL", kernel::LibType::Symbol, {kernel::Symbol{"OPAMP", "d", {}, {}}});
    writeLibrary("SO.PACKAGE", kernel::LibType::Symbol, {kernel::Package{"SO8", "", {}, {}}});
  }

  // At the first kernel call that is not the explorer's state record.
  struct Moment {
    bool seen = false;
    std::string call;
    controls::MousePointer pointer = controls::MousePointer::Default;
    std::string status;
    int processEventsBefore = 0;
  };
};

TEST_P(ScanFeedbackTest, PointerAndStatusShowBeforeTheKernelReads) {
  const ScanCase& c = GetParam();
  Moment atFirstCall;
  int processEventsAtStart = 0;
  std::vector<std::string> statusAtProcessEvents;
  kernel.onCall = [&](const std::string& call) {
    if (atFirstCall.seen || call == "E_GetString" || call == "E_SetString") return;
    atFirstCall =
        Moment{true, call, desktop.screenPointer(), status(), desktop.processEventsCalls - processEventsAtStart};
  };
  desktop.onProcessEvents = [&] {
    if (!atFirstCall.seen) statusAtProcessEvents.push_back(status());
  };
  processEventsAtStart = desktop.processEventsCalls;

  clickKey(c.key);
  kernel.onCall = nullptr;

  ASSERT_TRUE(atFirstCall.seen);
  EXPECT_EQ(atFirstCall.call, c.firstCall);
  EXPECT_EQ(atFirstCall.pointer, controls::MousePointer::Hourglass);
  const std::string scanning = "Scanning: " + std::string(*c.library != '\0' ? libPath(c.library) : "");
  EXPECT_EQ(atFirstCall.status, scanning);
  EXPECT_GE(atFirstCall.processEventsBefore, 1) << "the window could redraw before the read";
  ASSERT_FALSE(statusAtProcessEvents.empty());
  EXPECT_EQ(statusAtProcessEvents.front(), scanning);
  // And after the listing, the default pointer.
  EXPECT_EQ(desktop.screenPointer(), controls::MousePointer::Default);
  EXPECT_NE(status().find("found"), std::string::npos) << status();
}

INSTANTIATE_TEST_SUITE_P(Listings, ScanFeedbackTest,
                         ::testing::Values(ScanCase{"Elements", "PART|2|BIG.PART", "E_GetPartInfoRange", "BIG.PART"},
                                           ScanCase{"Symbols", "SYM|2|IC.SYMBOL", "E_GetSymbolInfoRange", "IC.SYMBOL"},
                                           ScanCase{"Packages", "PKG|2|SO.PACKAGE", "E_GetSymbolInfoRange", "SO.PACKAGE"},
                                           ScanCase{"ProjectElements", "PART|4|(PROJECT LIBRARY)", "DB_DeviceMap", ""},
                                           ScanCase{"ProjectSymbols", "SYM|4|(PROJECT LIBRARY)", "DB_SymbMap", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kov::test
