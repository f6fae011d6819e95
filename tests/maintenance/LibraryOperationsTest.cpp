// The library operations that transfer, delete and rename share.
#include <string>
#include <vector>

#include "TransferTestSupport.h"

namespace kov::test {
namespace {

TEST_F(TransferTest, LibraryOperationsOnLibraryFiles) {
  maintenance::LibraryOperations& ops = *operations;
  EXPECT_EQ(ops.ObjectExists(0, libPath("A.PART"), "E1"), 0);
  EXPECT_EQ(ops.ObjectExists(0, libPath("A.PART"), "E9"), 1);
  EXPECT_EQ(ops.ObjectExists(0, libPath("MISSING.PART"), "E1"), 1);
  EXPECT_FALSE(fs::exists(libDir / "MISSING.PART"));
  // An element library is not opened as a symbol library.
  EXPECT_EQ(ops.ObjectExists(1, libPath("A.PART"), "E1"), 1);

  // Load, then write the current object under another name.
  const int32_t loaded = ops.LoadObject(0, libPath("A.PART"), "E1");
  ASSERT_GT(loaded, 0);
  EXPECT_EQ(ops.LoadObject(0, libPath("A.PART"), "E9"), 0);
  EXPECT_EQ(ops.SaveCurrentObject(0, libPath("B.PART"), "E1COPY"), 0);
  EXPECT_EQ(names("B.PART"), (std::vector<std::string>{"E1COPY", "E2"}));
  EXPECT_EQ(copyOf("B.PART", "E1COPY"), "NEW");
  // A second load releases the first object from the design.
  ASSERT_GT(ops.LoadObject(0, libPath("A.PART"), "E2"), 0);
  EXPECT_EQ(real.D_Device(loaded), 0);
  ops.ReleaseCurrentObject(0);
  EXPECT_EQ(real.D_Device(0), 0);
  EXPECT_EQ(ops.SaveCurrentObject(0, libPath("B.PART"), "NOTHING"), 1);

  kernel.failOn("S_SaveSymbol");
  ASSERT_GT(ops.LoadObject(1, libPath("S1.SYMBOL"), "G1"), 0);
  EXPECT_EQ(ops.SaveCurrentObject(1, libPath("S2.SYMBOL"), "G1"), 1);
  kernel.clear();
  EXPECT_EQ(names("S2.SYMBOL"), (std::vector<std::string>{"G9"}));

  EXPECT_EQ(ops.DeleteObject(0, libPath("A.PART"), "E1"), 0);
  EXPECT_EQ(ops.DeleteObject(0, libPath("A.PART"), "E1"), 1);
  EXPECT_EQ(names("A.PART"), (std::vector<std::string>{"E2", "E3"}));
  kernel.failOn("E_DeleteLibObject");
  EXPECT_EQ(ops.DeleteObject(0, libPath("A.PART"), "E2"), 1);
  kernel.clear();
  EXPECT_EQ(names("A.PART"), (std::vector<std::string>{"E2", "E3"}));
}

TEST_F(TransferTest, LibraryOperationsOnTheDesign) {
  maintenance::LibraryOperations& ops = *operations;
  EXPECT_GT(ops.FindInProject(0, "PE1"), 0);
  EXPECT_EQ(ops.FindInProject(0, "E1"), 0);
  EXPECT_GT(ops.FindInProject(1, "PSYM"), 0);
  EXPECT_TRUE(ops.UsedInProject(0, "PE1"));
  EXPECT_FALSE(ops.UsedInProject(0, "PE2"));

  // Not used: deleted without a question.
  EXPECT_TRUE(ops.DeleteFromProject(0, "PE2"));
  EXPECT_TRUE(desktop.questions.empty());
  EXPECT_FALSE(ops.DeleteFromProject(0, "PE2"));
  // Used: No keeps it, Yes deletes it.
  desktop.questionAnswers = {false, true};
  EXPECT_FALSE(ops.DeleteFromProject(0, "PE1"));
  EXPECT_TRUE(inDesign(0, "PE1"));
  EXPECT_TRUE(ops.DeleteFromProject(0, "PE1"));
  EXPECT_FALSE(inDesign(0, "PE1"));
  ASSERT_EQ(desktop.questions.size(), 2u);
  EXPECT_EQ(desktop.questions[0].title, ctx->presentation.questionTitle);
}

TEST_F(TransferTest, KernelWorkPerObjectDoesNotGrowWithTheTarget) {
  // The same three copies into a small and into a large target ask the kernel the same.
  std::vector<kernel::LibObject> many;
  for (int i = 1; i <= 400; ++i) many.emplace_back(sampleElement(numberedName("L", i)));
  replaceLibrary("LARGE.PART", many);
  replaceLibrary("SMALL.PART", {sampleElement("L00001")});
  const std::vector<EXP_SEARCHRESULT> records = {record("E1", "A.PART"), record("E2", "A.PART"),
                                                 record("E3", "A.PART")};
  kernel.clearLog();
  run(records, "SMALL.PART", 0, maintenance::kModeCopy);
  const std::vector<std::string> small = kernel.log();
  kernel.clearLog();
  run(records, "LARGE.PART", 0, maintenance::kModeCopy);
  EXPECT_EQ(kernel.log(), small);
  EXPECT_EQ(kernel.calls("E_GetPartInfo"), 0);
  EXPECT_EQ(transfer->lastRun().saved, 3);
}

}  // namespace
}  // namespace kov::test
