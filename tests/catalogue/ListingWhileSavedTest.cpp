// Listing a library while another process saves into it: the count the
// lister read from the header may be stale by the time the kernel reads the
// library, and the listing reads it again instead of reporting the file.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>

#include "catalogue/CatalogueTestSupport.h"

namespace kov::test {
namespace {

using catalogue::kElementKind;
using catalogue::kSymbolKind;

// A change another process makes to the library while it is being listed.
struct ChangeCase {
  const char* what;
  int kind;
  const char* call;  // the kernel call the lister reads the library with
  std::function<void(kernel::LibraryFile&)> change;
  int expected;  // objects after the change (the library starts with 3)
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

kernel::LibObject objectOfKind(int kind, const std::string& name) {
  if (kind == kElementKind) return sampleElement(name);
  return kernel::Symbol{name, "d", {}, {}};
}

const char* libraryOf(int kind) { return kind == kElementKind ? "L.PART" : "S.SYMBOL"; }

class ListingWhileSavedTest : public CatalogueTest {
 protected:
  void writeThree(int kind) {
    std::vector<kernel::LibObject> objects;
    for (int i = 1; i <= 3; ++i) objects.push_back(objectOfKind(kind, numberedName("E", i)));
    writeLibrary(libraryOf(kind), kind == kElementKind ? kernel::LibType::Element : kernel::LibType::Symbol, objects);
  }
  // Changes the library as a writer in another process would: its own open
  // library, its own commit.
  void changeLibrary(int kind, const std::function<void(kernel::LibraryFile&)>& change) {
    auto lib = kernel::LibraryFile::open(libPath(libraryOf(kind)),
                                         kind == kElementKind ? kernel::LibType::Element : kernel::LibType::Symbol,
                                         kernel::LibraryFile::Mode::Write);
    ASSERT_NE(lib, nullptr);
    change(*lib);
  }
  std::string keyOf(int kind) const { return catalogue::libraryKey(kind, libraryOf(kind)); }
};

class CountChangedOnceTest : public ListingWhileSavedTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(CountChangedOnceTest, ListsTheLibraryAsItIsNowWithoutAMessage) {
  const ChangeCase& c = GetParam();
  writeThree(c.kind);
  int changes = 0;
  kernel.onCall = [&](const std::string& call) {
    if (call == c.call && changes++ == 0) changeLibrary(c.kind, c.change);
  };
  clickKey(keyOf(c.kind));

  EXPECT_TRUE(desktop.messageBoxes.empty());
  EXPECT_EQ(kernel.calls(c.call), c.expected == 0 ? 1 : 2);
  EXPECT_EQ(catalogue->lists.listing(c.kind).count(), c.expected);
  EXPECT_EQ(controls.lvwLibList.count(), static_cast<std::size_t>(c.expected));
  EXPECT_EQ(status(),
            " " + std::to_string(c.expected) + (c.kind == kElementKind ? " Element(s) found " : " Symbol(s) found "));
  EXPECT_EQ(view().pageCount, 1);
  EXPECT_FALSE(busy());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CountChangedOnceTest,
    ::testing::Values(ChangeCase{"element saved", kElementKind, "E_GetPartInfoRange",
                                 [](kernel::LibraryFile& lib) { lib.save("NEW", objectOfKind(kElementKind, "NEW")); },
                                 4},
                      ChangeCase{"element deleted", kElementKind, "E_GetPartInfoRange",
                                 [](kernel::LibraryFile& lib) { lib.remove(numberedName("E", 2)); }, 2},
                      ChangeCase{"every element deleted", kElementKind, "E_GetPartInfoRange",
                                 [](kernel::LibraryFile& lib) {
                                   for (int i = 1; i <= 3; ++i) lib.remove(numberedName("E", i));
                                 },
                                 0},
                      ChangeCase{"symbol saved", kSymbolKind, "E_GetSymbolInfoRange",
                                 [](kernel::LibraryFile& lib) { lib.save("NEW", objectOfKind(kSymbolKind, "NEW")); },
                                 4}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

TEST_F(ListingWhileSavedTest, ALibraryThatKeepsChangingIsReportedAfterTheRetries) {
  writeThree(kElementKind);
  int saved = 0;
  kernel.onCall = [&](const std::string& call) {
    if (call != "E_GetPartInfoRange") return;
    changeLibrary(kElementKind, [&](kernel::LibraryFile& lib) {
      const std::string name = numberedName("N", ++saved);
      lib.save(name, objectOfKind(kElementKind, name));
    });
  };
  bool busyAtMessage = false;
  desktop.onMessageBox = [&] { busyAtMessage = busy(); };
  clickKey(keyOf(kElementKind));

  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 1 + catalogue::kListingRetries);
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(desktop.messageBoxes[0].prompt, "File access error");
  EXPECT_TRUE(busyAtMessage);
  EXPECT_FALSE(busy());
  EXPECT_TRUE(controls.lvwLibList.empty());
  EXPECT_EQ(catalogue->lists.listing(kElementKind).count(), 0);
}

TEST_F(ListingWhileSavedTest, AFailureOfAnUnchangedLibraryIsReportedWithoutRetrying) {
  writeThree(kElementKind);
  kernel.failOn("E_GetPartInfoRange", 1);
  clickKey(keyOf(kElementKind));
  EXPECT_EQ(kernel.calls("E_GetPartInfoRange"), 1);
  ASSERT_EQ(desktop.messageBoxes.size(), 1u);
  EXPECT_EQ(desktop.messageBoxes[0].prompt, "File access error");
}

// Another process that keeps saving into the library, adding a batch of
// elements and deleting it again, until it is killed. It saves as the suite's
// writers do, each change flushed to the disk, and lets a moment pass after
// each (2 ms), as a program saving objects one by one does: a writer that
// never stops would keep the kernel itself from reading the library, the more
// so under the sanitizers, which slow the reader down.
class SavingProcess {
 public:
  SavingProcess(const std::string& path, int batch) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      kernel::LibraryFile::setSyncWrites(true);
      auto lib = kernel::LibraryFile::open(path, kernel::LibType::Element, kernel::LibraryFile::Mode::Write);
      if (lib == nullptr) ::_exit(1);
      for (bool told = false; ::getppid() == parent;) {
        for (int i = 1; i <= batch; ++i) {
          lib->save(numberedName("N", i), sampleElement(numberedName("N", i)));
          pause();
        }
        if (!told) {
          const char byte = 1;
          told = ::write(ready[1], &byte, 1) == 1;
        }
        for (int i = 1; i <= batch; ++i) {
          lib->remove(numberedName("N", i));
          pause();
        }
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    started_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~SavingProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  SavingProcess(const SavingProcess&) = delete;
  SavingProcess& operator=(const SavingProcess&) = delete;

  bool started() const { return started_; }

 private:
  static void pause() {
    const timespec moment{0, 2 * 1000 * 1000};
    ::nanosleep(&moment, nullptr);
  }

  pid_t pid_ = -1;
  bool started_ = false;
};

TEST_F(ListingWhileSavedTest, ListingWhileAnotherProcessSavesNeverFailsToReadTheFile) {
  constexpr int kObjects = 200;
  constexpr int kBatch = 40;
  constexpr int kListings = 200;
  writeElements("L.PART", kObjects);
  SavingProcess writer(libPath("L.PART"), kBatch);
  ASSERT_TRUE(writer.started());

  for (int i = 0; i < kListings; ++i) {
    SCOPED_TRACE("listing " + std::to_string(i + 1));
    desktop.messageBoxes.clear();
    clickKey(keyOf(kElementKind));
    for (const auto& box : desktop.messageBoxes) ADD_FAILURE() << box.prompt;
    const int32_t listed = catalogue->lists.listing(kElementKind).count();
    EXPECT_GE(listed, kObjects);
    EXPECT_LE(listed, kObjects + kBatch);
    EXPECT_EQ(status(), " " + std::to_string(listed) + " Element(s) found ");
  }
}

}  // namespace
}  // namespace kov::test
