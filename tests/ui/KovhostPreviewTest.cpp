// The preview's script actions of kovhost (preview, prevdump, prevkey,
// prevcombo, prevshot) on an element of the sample workspace with three
// symbols, and kovlib's render verb drawing objects of the sample as the
// preview does.
#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "KovhostTestSupport.h"
#include "PixelChecks.h"

namespace {

using kov::test::pixelsDiffering;

using namespace kovhost_test;

// LM358D of IC.PART: symbols OPAMP, OPAMP, OPAMP_PWR on package SOIC-8.
constexpr const char* kOpAmpSelection = "click PART|2|IC.PART\nitem PART|3|11\n";

// Keeps, in order, each line that begins with start. rfind at position 0 tests the prefix only.
std::vector<std::string> linesStartingWith(const std::vector<std::string>& lines, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.rfind(start, 0) == 0) found.push_back(line);
  }
  return found;
}

// The most frequent colour and how many pixels show another.
int pixelsOffTheMostCommonColour(const QImage& image) {
  // Counts how many pixels have each distinct value, takes the largest count as the background and
  // returns the number of all other pixels. For example, a 200x100 image with 19000 white pixels
  // gives 1000. An empty image gives 0.
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  int most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  return image.width() * image.height() - most;
}

class KovhostPreviewTest : public KovhostTest {};

TEST_F(KovhostPreviewTest, ShowsAnElementZoomsChoosesAnEntryAndTakesAPicture) {
  const fs::path shot = *root_ / "preview-shot.png";
  fs::remove(shot);
  // The script shows the preview of LM358D and dumps it. It zooms pane 0 twice and pane 1 once,
  // dumps again, chooses entry 3 and dumps a third time. Finally it fits pane 0, saves a picture
  // and turns the preview off.
  const ProgramRun run = runScript("preview", std::string("preview on\n") + kOpAmpSelection +
                                                  "prevdump\n"
                                                  "prevkey 0 +\nprevkey 0 +\nprevkey 1 +\n"
                                                  "prevdump\n"
                                                  "prevcombo 3\n"
                                                  "prevdump\n"
                                                  "prevkey 0 ctrl+home\n"
                                                  "prevshot " +
                                                  shot.string() +
                                                  "\n"
                                                  "preview off\n");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::vector<std::string>& lines = run.lines;

  // Where each dump starts.
  std::vector<std::size_t> dumps;
  // Each prevdump prints a caption line starting "Preview Element : LM358D". The four lines after
  // each caption are read by position: three entries, then the objects line.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("Preview Element : LM358D", 0) == 0) dumps.push_back(i);
  }
  ASSERT_EQ(dumps.size(), 3u) << run.out;
  // The checks read up to four lines past the last caption, so those lines must exist.
  ASSERT_LT(dumps[2] + 4, lines.size());
  const std::string& caption = lines[dumps[0]];
  EXPECT_NE(caption.find("(OPAMP,OPAMP,OPAMP_PWR : SOIC-8)"), std::string::npos) << caption;
  EXPECT_NE(caption.find("| loaded 1 | visible 1"), std::string::npos) << caption;
  // Three entries numbered from 1, the first current; their object numbers
  // come from the design or the reserved ones.
  const std::vector<std::string> entryStarts = {"  (1) OPAMP | object ", "  (2) OPAMP | object ",
                                                "  (3) OPAMP_PWR | object "};
  std::vector<std::string> objects;
  // Each entry line starts with its number and symbol name and ends with its object number. The
  // current entry also carries " *", which is stripped before the number is kept. Only entry 1 may
  // be current at first.
  for (std::size_t e = 0; e < 3; ++e) {
    const std::string& line = lines[dumps[0] + 1 + e];
    ASSERT_EQ(line.rfind(entryStarts[e], 0), 0u) << line;
    std::string number = line.substr(entryStarts[e].size());
    // The size check keeps compare from reading before the start of short numbers.
    const bool current = number.size() > 2 && number.compare(number.size() - 2, 2, " *") == 0;
    EXPECT_EQ(current, e == 0) << line;
    if (current) number.resize(number.size() - 2);
    EXPECT_NE(number, "0") << line;
    objects.push_back(number);
  }
  // The objects line names the current entry's object, here entry 1's.
  EXPECT_EQ(lines[dumps[0] + 4].rfind("Objects current " + objects[0] + " | second ", 0), 0u) << lines[dumps[0] + 4];
  EXPECT_NE(lines[dumps[0] + 4].find(" | flags 32"), std::string::npos) << lines[dumps[0] + 4];

  // Zoom per pane: two steps on pane 0, one on pane 1, then fitted again.
  const std::vector<std::string> keys = linesStartingWith(lines, "PrevKey ");
  // Zoom is kept per pane. Pane 0 reads 635 and then 1270, pane 1 reads 635 from its own start,
  // and ctrl+home brings pane 0 back to 0.
  EXPECT_EQ(keys, (std::vector<std::string>{"PrevKey 0 + | zoom 635", "PrevKey 0 + | zoom 1270",
                                            "PrevKey 1 + | zoom 635", "PrevKey 0 ctrl+home | zoom 0"}));
  const std::vector<std::string> panes0 = linesStartingWith(lines, "Pane 0 | zoom ");
  const std::vector<std::string> panes1 = linesStartingWith(lines, "Pane 1 | zoom ");
  // Each prevdump prints one line per pane, which gives three for each pane.
  ASSERT_EQ(panes0.size(), 3u);
  ASSERT_EQ(panes1.size(), 3u);
  EXPECT_EQ(panes0[0].rfind("Pane 0 | zoom 0 | limit ", 0), 0u) << panes0[0];
  EXPECT_EQ(panes0[1].rfind("Pane 0 | zoom 1270 | limit ", 0), 0u) << panes0[1];
  EXPECT_EQ(panes1[1].rfind("Pane 1 | zoom 635 | limit ", 0), 0u) << panes1[1];
  // A fitted pane at zoom 0 must not report a limit of 0, since it can still zoom in.
  EXPECT_EQ(panes1[0].find("| limit 0 "), std::string::npos) << "a fitted pane can zoom in: " << panes1[0];

  // The third entry chosen: it is current and marked.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "PrevCombo 3 | (3) OPAMP_PWR | current " + objects[2]), lines.end())
      << run.out;
  // After "prevcombo 3", entry 1 loses its marker and entry 3 gains it.
  EXPECT_EQ(lines[dumps[2] + 1], entryStarts[0] + objects[0]);
  EXPECT_EQ(lines[dumps[2] + 3], entryStarts[2] + objects[2] + " *");
  EXPECT_EQ(lines[dumps[2] + 4].rfind("Objects current " + objects[2] + " | second ", 0), 0u);
  EXPECT_EQ(linesStartingWith(lines, "Placement ").size(), 3u);

  // The picture of the window shows drawings, not a blank window.
  ASSERT_EQ(linesStartingWith(lines, "PrevShot " + shot.string() + " | ").size(), 1u) << run.out;
  QImage picture;
  ASSERT_TRUE(picture.load(QString::fromStdString(shot.string())));
  EXPECT_GT(picture.width(), 100);
  EXPECT_GT(picture.height(), 100);
  // More than a twentieth of the pixels must differ from the background. For 800x600 that means
  // over 24000 pixels.
  EXPECT_GT(pixelsOffTheMostCommonColour(picture), picture.width() * picture.height() / 20);

  // Turning the preview off unloads it as well as hiding it.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Preview off | loaded 0 | visible 0"), lines.end()) << run.out;
}

TEST_F(KovhostPreviewTest, RefusesWhatItCannotDo) {
  const fs::path shot = *root_ / "no-preview.png";
  // Before the preview exists, then with bad arguments.
  const ProgramRun run =
      runScript("preview-refused", "prevkey 0 +\nprevshot " + shot.string() + "\npreview on\n" + kOpAmpSelection +
                                       "prevkey 2 +\nprevkey 0 *\nprevcombo 4\nprevcombo x\n"
                                       "preview maybe\nprevdump now\n");
  const std::vector<std::string> errors = linesStartingWith(run.lines, "Error line ");
  ASSERT_EQ(errors.size(), 8u) << run.out;
  const int expectedLines[] = {1, 2, 6, 7, 8, 9, 10, 11};
  for (std::size_t i = 0; i < errors.size(); ++i)
    EXPECT_EQ(errors[i].rfind("Error line " + std::to_string(expectedLines[i]) + ":", 0), 0u) << errors[i];
  // The refused prevshot wrote no file.
  EXPECT_FALSE(fs::exists(shot));
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "PrevCombo 4 | no such entry"), run.lines.end()) << run.out;
  // Any failing script line makes the exit code non-zero.
  EXPECT_NE(run.exitCode, 0);
}

// kovlib render: one object as the preview draws it.
struct RenderCase {
  const char* name;
  const char* library;
  const char* object;
  std::vector<std::string> size;  // extra arguments
  // The picture size the render must produce. Without --size in the case, 800x600 is expected.
  int width, height;
};

class KovlibRender : public KovhostTest, public testing::WithParamInterface<RenderCase> {};

TEST_P(KovlibRender, WritesAPictureOfTheRequestedSize) {
  const RenderCase& c = GetParam();
  const fs::path file = *root_ / (std::string("render-") + c.name + ".png");
  fs::remove(file);
  // The case's extra arguments, such as --size, are appended after the fixed ones.
  std::vector<std::string> args = {"render", "--workspace", workspace_.string(), c.library,
                                   c.object, "--out",       file.string()};
  args.insert(args.end(), c.size.begin(), c.size.end());
  const ProgramRun run = runKovlib(args);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find(std::string("Rendered ") + c.object), std::string::npos) << run.out;
  QImage picture;
  ASSERT_TRUE(picture.load(QString::fromStdString(file.string())));
  EXPECT_EQ(picture.width(), c.width);
  EXPECT_EQ(picture.height(), c.height);
  // At least a two-hundredth of the pixels must leave the background, so the object was actually
  // drawn.
  EXPECT_GT(pixelsOffTheMostCommonColour(picture), c.width * c.height / 200) << c.name;
}

// Each case's name becomes the test name and part of its output file name.
INSTANTIATE_TEST_SUITE_P(Cases, KovlibRender,
                         testing::Values(RenderCase{"package", "IC.PACKAGE", "SOIC-8", {}, 800, 600},
                                         RenderCase{"symbol", "IC.SYMBOL", "74595", {"--size", "300x200"}, 300, 200},
                                         RenderCase{
                                             "padstack", "SMD.PADSTACK", "SMDO_060X155", {"--size", "64x64"}, 64, 64},
                                         // Library names are matched without case, as the folder lists them.
                                         RenderCase{"element", "ic.part", "LM358D", {"--size", "400x500"}, 400, 500}),
                         [](const testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

TEST_F(KovhostPreviewTest, RenderedElementsShowSymbolAbovePackageAndPackagesDiffer) {
  auto render = [this](const std::string& library, const std::string& object) {
    const fs::path file = *root_ / ("render-" + object + ".png");
    const ProgramRun run = runKovlib(
        {"render", "--workspace", workspace_.string(), library, object, "--out", file.string(), "--size", "320x240"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    QImage picture;
    EXPECT_TRUE(picture.load(QString::fromStdString(file.string())));
    return picture;
  };
  const QImage soic = render("IC.PACKAGE", "SOIC-8");
  const QImage dip = render("IC.PACKAGE", "DIP-14");
  // The two packages must differ in more than 320*240/50 = 1536 pixels.
  EXPECT_GT(pixelsDiffering(soic, dip), 320 * 240 / 50);

  // The two halves stand on the two panes' background colours.
  const QImage element = render("IC.PART", "LM358D");
  ASSERT_FALSE(element.isNull());
  // At 320x240, row 0 and row 239 are the top and bottom edges. Their left corners must differ,
  // and the top corner must match the background of a package picture.
  EXPECT_NE(element.pixel(0, 0), element.pixel(0, 239));
  EXPECT_EQ(element.pixel(0, 0), soic.pixel(0, 0));
}

struct RefusedRender {
  const char* name;
  // Missing libraries or objects exit with 1. A wrong file kind or a bad size exits with 2.
  std::vector<std::string> args;  // after --workspace DIR
  int exitCode;
  const char* message;
};

class KovlibRenderRefused : public KovhostTest, public testing::WithParamInterface<RefusedRender> {};

TEST_P(KovlibRenderRefused, SaysWhyAndWritesNothing) {
  const RefusedRender& c = GetParam();
  const fs::path file = *root_ / (std::string("refused-") + c.name + ".png");
  fs::remove(file);
  // The case's arguments follow --out. The file was removed first, so its absence proves nothing
  // was written.
  std::vector<std::string> args = {"render", "--workspace", workspace_.string(), "--out", file.string()};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ProgramRun run = runKovlib(args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(file));
}

// A name with ".." is reported as an unknown library, just like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, KovlibRenderRefused,
    testing::Values(RefusedRender{"object", {"IC.PACKAGE", "NO-SUCH-PACKAGE"}, 1, "no object NO-SUCH-PACKAGE"},
                    RefusedRender{"element", {"IC.PART", "NO-SUCH-PART"}, 1, "no element NO-SUCH-PART"},
                    RefusedRender{"library", {"MISSING.PACKAGE", "SOIC-8"}, 1, "no library MISSING.PACKAGE"},
                    // A typed name never reaches outside the library folder.
                    RefusedRender{"outside", {"../LIB/IC.PACKAGE", "SOIC-8"}, 1, "no library ../LIB/IC.PACKAGE"},
                    RefusedRender{"kind", {"IC.TXT", "SOIC-8"}, 2, "not a library file name"},
                    RefusedRender{"size", {"IC.PACKAGE", "SOIC-8", "--size", "0x600"}, 2, "is not WIDTHxHEIGHT"}),
    [](const testing::TestParamInfo<RefusedRender>& info) { return std::string(info.param.name); });

}  // namespace
