// The fault-injecting kernel: failing the n-th use of a call, counting and logging.
#include <gtest/gtest.h>

#include <functional>

#include "KernelTestSupport.h"
#include "kernel/FaultKernel.h"

namespace kov::kernel {
namespace {

using Names = std::vector<std::string>;

// Each test gets a RealKernel with the sample design open, wrapped by a FaultKernel. Tests make
// their calls through fault_ and then look at real_ to see what actually reached the wrapped
// kernel.
class FaultKernelTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The ASSERT ends the test if the design does not open. Later lookups such as findInProject
    // need that design.
    ASSERT_GT(real_.openDesign(sampleDesign()), 0);
  }
  RealKernel real_;
  // fault_ is declared after real_, so members are constructed in declaration order and real_
  // already exists when fault_ takes a reference to it.
  FaultKernel fault_{real_};
};

TEST_F(FaultKernelTest, FailsOnlyTheNthUseCountedFromTheRule) {
  const std::string lib = path("A.PART");
  // Uses before the rule do not count.
  for (int i = 0; i < 2; ++i) EXPECT_GT(fault_.E_CloseLibrary(fault_.E_OpenLibrary(lib, kElementLibType, -1)), 0);
  // This rule counts only uses made after it is set, so the two opens above do not count. With 2,
  // the second of the four opens below fails, giving ok, fail, ok, ok.
  fault_.failOn("E_OpenLibrary", 2);
  Names results;
  for (int i = 0; i < 4; ++i) {
    // Each successful handle is closed at once. That is why the open-library count can return to
    // zero.
    const int32_t h = fault_.E_OpenLibrary(lib, kElementLibType, 0);
    results.push_back(h > 0 ? "ok" : "fail");
    if (h > 0) fault_.E_CloseLibrary(h);
  }
  EXPECT_EQ(results, (Names{"ok", "fail", "ok", "ok"}));
  // calls counts every use: the two before the rule, the failed one and the three that succeeded,
  // so 2 + 4 = 6.
  EXPECT_EQ(fault_.calls("E_OpenLibrary"), 6);
  EXPECT_EQ(fault_.failures("E_OpenLibrary"), 1);
  // Zero here shows that the failed open left nothing open and that every successful open was
  // closed.
  EXPECT_EQ(real_.openLibraryCount(), 0);
}

TEST_F(FaultKernelTest, EveryUseFailsUntilCleared) {
  // A rule with 0 makes every use of the call fail until clear() is called.
  fault_.failOn("E_SetString", 0);
  fault_.failOn("E_GetString", 0);
  EXPECT_EQ(fault_.E_SetString("KEY", "v"), 0);
  EXPECT_EQ(fault_.E_SetString("KEY", "v"), 0);
  EXPECT_EQ(real_.E_GetString("KEY"), nullptr) << "a failed call never reaches the wrapped kernel";
  // The value is stored straight into real_. This shows the null from fault_ below comes from the
  // rule, not from a missing key.
  real_.E_SetString("KEY", "v");
  EXPECT_EQ(fault_.E_GetString("KEY"), nullptr);
  // clear() drops the rules but keeps the counters; the failures check at the end still sees the
  // two failed sets.
  fault_.clear();
  EXPECT_STREQ(fault_.E_GetString("KEY"), "v");
  EXPECT_GT(fault_.E_SetString("KEY", "w"), 0);
  EXPECT_STREQ(real_.E_GetString("KEY"), "w");
  EXPECT_EQ(fault_.failures("E_SetString"), 2);
}

TEST_F(FaultKernelTest, SeveralRulesOnOneCall) {
  // Two rules on the same call act independently: the first and the third uses fail, and the
  // others pass.
  fault_.failOn("O_Mask", 1);
  fault_.failOn("O_Mask", 3);
  // findInProject also goes through fault_. It never calls O_Mask, so it does not move the O_Mask
  // count that the rules key on.
  const int32_t dev = findInProject(fault_, "R1K");
  Names results;
  for (int i = 0; i < 4; ++i) results.push_back(fault_.O_Mask(dev) == kMaskElement ? "ok" : "fail");
  EXPECT_EQ(results, (Names{"fail", "ok", "fail", "ok"}));
}

// A save that fails leaves the library without the object and every library closed.
TEST_F(FaultKernelTest, FailedSaveInTheExplorerOrder) {
  const std::string lib = path("A.PART");
  const int32_t dev = findInProject(fault_, "LM358");
  // clearLog empties the log and also zeroes the per-call counters. After it, the log holds only
  // the save sequence and D_SaveDevice counts from zero.
  fault_.clearLog();
  fault_.failOn("D_SaveDevice", 1);
  EXPECT_FALSE(saveObject(fault_, lib, dev, "LM358", true));
  // E_OpenLibToWrite succeeded, so saveObject still calls E_CloseLibWrite and then E_CloseLibrary
  // after the failed D_SaveDevice.
  EXPECT_EQ(fault_.log(),
            (Names{"E_OpenLibrary", "E_OpenLibToWrite", "D_SaveDevice", "E_CloseLibWrite", "E_CloseLibrary"}));
  EXPECT_EQ(real_.openLibraryCount(), 0);
  EXPECT_FALSE(objectExists(fault_, lib, "LM358", true));
  EXPECT_TRUE(saveObject(fault_, lib, dev, "LM358", true)) << "only the first save fails";
  EXPECT_TRUE(objectExists(fault_, lib, "LM358", true));
  // Both saves count: the failed one and the one that succeeded, since both came after clearLog.
  EXPECT_EQ(fault_.calls("D_SaveDevice"), 2);
  fault_.clearLog();
  EXPECT_TRUE(fault_.log().empty());
  EXPECT_EQ(fault_.calls("D_SaveDevice"), 0);
}

TEST_F(FaultKernelTest, LibraryThatCannotOpenIsSkipped) {
  const std::string lib = path("A.PART");
  // The object is saved first, so the only reason the load can fail is the rule on E_OpenLibrary.
  ASSERT_TRUE(saveObject(fault_, lib, findInProject(fault_, "R1K"), "R1K", true));
  fault_.clearLog();
  fault_.failOn("E_OpenLibrary", 0);
  EXPECT_EQ(loadObject(fault_, lib, "R1K", true), 0);
  EXPECT_EQ(fault_.log(), Names{"E_OpenLibrary"}) << "nothing else is called for a library that did not open";
}

// Every member is wrapped: with a rule it fails without reaching the wrapped
// kernel; without one it reaches it under its own name.
TEST_F(FaultKernelTest, EveryCallIsWrappedUnderItsOwnName) {
  // The chain is outer → probe → real_. Rules are set on outer, and probe's log and counts show
  // which calls got past it.
  FaultKernel probe(real_);  // sees what reaches the wrapped kernel
  // The cast makes overload resolution pick the constructor taking a Kernel&. Passing probe
  // directly would select FaultKernel's copy constructor instead.
  FaultKernel outer(static_cast<Kernel&>(probe));
  // pos is shared by the search lambdas. Each one resets it to 1, so every run starts from the
  // same place whatever earlier runs did.
  int32_t pos = 1;
  DeviceRecord dr;
  SymbolRecord sr;
  PartInfoRecord pr;
  SymbolInfoRecord si;
  char buf[4] = {};
  const char src[4] = {1, 2, 3, 4};
  using Call = std::function<bool(Kernel&)>;  // true when the result reads as failure
  // A value of zero or below reads as failure, matching the result > 0 convention the kernel calls
  // use elsewhere.
  auto i = [](int32_t v) { return v <= 0; };
  // Arguments are looked up through real_ (maps, findInProject), so preparing them adds nothing to
  // outer's or probe's logs. Only the call under test is recorded. The list runs in order, so the
  // calls using kTempObject2 come before OM_Delete on it.
  const std::vector<std::pair<std::string, Call>> calls = {
      {"E_GetString", [&](Kernel& k) { return k.E_GetString("K") == nullptr; }},
      {"E_SetString", [&](Kernel& k) { return i(k.E_SetString("K", "v")); }},
      {"E_SysTable", [&](Kernel& k) { return k.E_SysTable(12) == nullptr; }},
      {"E_MemCopy", [&](Kernel& k) { return i(k.E_MemCopy(buf, src, 4)); }},
      {"E_OpenLibrary", [&](Kernel& k) { return i(k.E_OpenLibrary(path("X.PART"), kElementLibType, -1)); }},
      {"E_OpenLibToRead", [&](Kernel& k) { return i(k.E_OpenLibToRead(1, "R1K")); }},
      {"E_OpenLibToWrite", [&](Kernel& k) { return i(k.E_OpenLibToWrite(1, "R1K")); }},
      {"E_CloseLibWrite", [&](Kernel& k) { return i(k.E_CloseLibWrite(1)); }},
      {"E_DeleteLibObject", [&](Kernel& k) { return i(k.E_DeleteLibObject(1, "R1K")); }},
      {"E_CloseLibrary", [&](Kernel& k) { return i(k.E_CloseLibrary(1)); }},
      {"E_GetPartInfo", [&](Kernel& k) { return i(k.E_GetPartInfo(path("X.PART"), 1, &pr)); }},
      {"E_GetSymbolInfo", [&](Kernel& k) { return i(k.E_GetSymbolInfo(path("X.SYMBOL"), 1, &si)); }},
      {"DB_DataBase", [&](Kernel& k) { return i(k.DB_DataBase()); }},
      {"DB_DeviceMap", [&](Kernel& k) { return i(k.DB_DeviceMap()); }},
      {"DB_SymbMap", [&](Kernel& k) { return i(k.DB_SymbMap()); }},
      {"DB_PadStackMap", [&](Kernel& k) { return i(k.DB_PadStackMap()); }},
      {"DB_HierarchyMap", [&](Kernel& k) { return i(k.DB_HierarchyMap()); }},
      {"DB_CurHier", [&](Kernel& k) { return i(k.DB_CurHier()); }},
      {"DB_SetCurHier", [&](Kernel& k) { return i(k.DB_SetCurHier(real_.DB_CurHier())); }},
      {"DB_CurPage", [&](Kernel& k) { return i(k.DB_CurPage()); }},
      {"DB_Page", [&](Kernel& k) { return i(k.DB_Page(1)); }},
      {"DB_SchCompMap", [&](Kernel& k) { return i(k.DB_SchCompMap()); }},
      {"DB_LayCompMap", [&](Kernel& k) { return i(k.DB_LayCompMap()); }},
      {"OM_GetFirst", [&](Kernel& k) { return i(k.OM_GetFirst(real_.DB_DeviceMap())); }},
      {"OM_SearchMask",
       [&](Kernel& k) {
         pos = 1;
         return i(k.OM_SearchMask(real_.DB_DeviceMap(), pos));
       }},
      {"OM_SearchName",
       [&](Kernel& k) {
         pos = 1;
         return i(k.OM_SearchName(real_.DB_DeviceMap(), pos, "R1K"));
       }},
      {"OM_SearchNameMask",
       [&](Kernel& k) {
         pos = 1;
         return i(k.OM_SearchNameMask(real_.DB_SymbMap(), pos, "RES", 1, 3));
       }},
      {"OM_Object", [&](Kernel& k) { return i(k.OM_Object(real_.DB_DeviceMap(), 1)); }},
      {"OM_Add", [&](Kernel& k) { return i(k.OM_Add(real_.DB_DeviceMap(), findInProject(real_, "R1K"))); }},
      {"O_GetName", [&](Kernel& k) { return k.O_GetName(findInProject(real_, "R1K")) == nullptr; }},
      {"O_Rename", [&](Kernel& k) { return i(k.O_Rename(findInProject(real_, "R1K"), "R1K")); }},
      {"O_Mask", [&](Kernel& k) { return i(k.O_Mask(findInProject(real_, "R1K"))); }},
      {"D_Device", [&](Kernel& k) { return i(k.D_Device(findInProject(real_, "R1K"))); }},
      {"D_LoadDevice", [&](Kernel& k) { return i(k.D_LoadDevice(1)); }},
      {"D_ReadDevice", [&](Kernel& k) { return i(k.D_ReadDevice(findInProject(real_, "R1K"), dr)); }},
      {"D_SaveDevice", [&](Kernel& k) { return i(k.D_SaveDevice(findInProject(real_, "R1K"))); }},
      {"S_Symbol", [&](Kernel& k) { return i(k.S_Symbol(findInProject(real_, "RES", 1, 3))); }},
      {"S_LoadSymbol", [&](Kernel& k) { return i(k.S_LoadSymbol(1, 0)); }},
      {"S_ReadSymbol", [&](Kernel& k) { return i(k.S_ReadSymbol(findInProject(real_, "RES", 1, 3), sr)); }},
      {"S_SaveSymbol", [&](Kernel& k) { return i(k.S_SaveSymbol(findInProject(real_, "RES", 1, 3))); }},
      {"S_SymbolPadStackMap", [&](Kernel& k) { return i(k.S_SymbolPadStackMap(findInProject(real_, "SO8", 2, 2))); }},
      {"S_CreateSymbol", [&](Kernel& k) { return i(k.S_CreateSymbol(kTempObject2, "T")); }},
      {"S_MakePadStack",
       [&](Kernel& k) { return i(k.S_MakePadStack(kTempObject2, findInProject(real_, "TH1", 4, 4))); }},
      {"C_SearchDevice", [&](Kernel& k) { return i(k.C_SearchDevice("R1K")); }},
      {"C_SearchSymbol", [&](Kernel& k) { return i(k.C_SearchSymbol("RES")); }},
      {"L_SearchDevice", [&](Kernel& k) { return i(k.L_SearchDevice("R1K")); }},
      {"L_SearchSymbol", [&](Kernel& k) { return i(k.L_SearchSymbol("R0805")); }},
      {"OM_Delete", [&](Kernel& k) { return i(k.OM_Delete(real_.DB_SymbMap(), kTempObject2)); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    // First phase: the call fails by rule.
    outer.failOn(name, 0);
    EXPECT_TRUE(call(outer)) << "a failed call reads as failure";
    // probe saw no use of the name, so the failed call stopped at outer.
    EXPECT_EQ(probe.calls(name), 0);
    outer.clear();
    // Clearing probe before the second run leaves its log holding only what this run passes
    // through.
    probe.clearLog();
    // Second phase, with no rule. The result is not checked; only that the call reached probe
    // under its own name.
    call(outer);
    EXPECT_EQ(probe.log(), Names{name});
    // outer logs each call it receives as well, so the most recent entry must be this name.
    EXPECT_EQ(outer.log().back(), name);
    probe.clearLog();
  }
}

}  // namespace
}  // namespace kov::kernel
