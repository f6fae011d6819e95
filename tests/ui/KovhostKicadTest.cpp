// Libraries brought in by kovlib import-kicad in the explorer window: the
// element library lists in the tree and the list, and the preview draws an
// imported element's symbol and package (its pads from the imported padstacks).
#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "KovhostTestSupport.h"

namespace {

using namespace kovhost_test;

// Writes text as the whole content of path, creating any missing parent folders first. The
// temporary ofstream truncates an existing file, and binary mode keeps the "\n" line ends exactly
// as written.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A KiCad symbol library holding one symbol, BUF, with two pins numbered 1 and 2. Its Footprint
// property "Demo_FP:SO-2" names the library folder and footprint that the test writes as
// Demo_FP.pretty/SO-2.kicad_mod.
const char* const kSymbols =
    "(kicad_symbol_lib (version 20211014) (generator kicad_symbol_editor)\n"
    "  (symbol \"BUF\" (in_bom yes) (on_board yes)\n"
    "    (property \"Reference\" \"U\" (id 0) (at 0 5.08 0) (effects (font (size 1.27 1.27))))\n"
    "    (property \"Value\" \"BUF\" (id 1) (at 0 -5.08 0) (effects (font (size 1.27 1.27))))\n"
    "    (property \"Footprint\" \"Demo_FP:SO-2\" (id 2) (at 0 0 0) (effects (font (size 1.27 1.27)) hide))\n"
    "    (property \"ki_description\" \"Buffer\" (id 3) (at 0 0 0) (effects (font (size 1.27 1.27)) hide))\n"
    "    (symbol \"BUF_0_1\"\n"
    "      (polyline (pts (xy -2.54 2.54) (xy 2.54 0) (xy -2.54 -2.54) (xy -2.54 2.54))\n"
    "        (stroke (width 0.254) (type default) (color 0 0 0 0)) (fill (type background))))\n"
    "    (symbol \"BUF_1_1\"\n"
    "      (pin input line (at -7.62 0 0) (length 5.08) (name \"A\" (effects (font (size 1.27 1.27))))\n"
    "        (number \"1\" (effects (font (size 1.27 1.27)))))\n"
    "      (pin output line (at 7.62 0 180) (length 5.08) (name \"Y\" (effects (font (size 1.27 1.27))))\n"
    "        (number \"2\" (effects (font (size 1.27 1.27)))))))\n"
    ")\n";

// A footprint whose two SMD pads are numbered 1 and 2, the same numbers as BUF's pins. The preview
// draws these pads from the padstacks the import makes.
const char* const kFootprint =
    "(footprint \"SO-2\" (version 20211014) (generator pcbnew)\n"
    "  (layer \"F.Cu\")\n"
    "  (fp_text reference \"REF**\" (at 0 -2) (layer \"F.SilkS\") (effects (font (size 1 1) (thickness 0.15))))\n"
    "  (fp_rect (start -2 -1.5) (end 2 1.5) (layer \"F.SilkS\") (width 0.12) (fill none))\n"
    "  (pad \"1\" smd rect (at -1.5 0) (size 1 1.5) (layers \"F.Cu\" \"F.Paste\" \"F.Mask\"))\n"
    "  (pad \"2\" smd rect (at 1.5 0) (size 1 1.5) (layers \"F.Cu\" \"F.Paste\" \"F.Mask\")))\n";

class KovhostKicadTest : public KovhostTest {};

TEST_F(KovhostKicadTest, ImportedLibrariesListAndPreview) {
  const fs::path ws = copyWorkspace("kicad");
  const fs::path kicad = *root_ / "kicad-sources";
  writeFile(kicad / "Demo.kicad_sym", kSymbols);
  writeFile(kicad / "Demo_FP.pretty" / "SO-2.kicad_mod", kFootprint);
  // The import runs to completion as its own kovlib process before kovhost is started. The script
  // below therefore finds the imported libraries already in the workspace.
  const ProgramRun imported =
      runKovlib({"import-kicad", "--workspace", ws.string(), "--add-to-search", kicad.string()});
  // Both output streams are printed on failure so the reason for a refused import is visible.
  ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;

  const fs::path shot = *root_ / "kicad-preview.png";
  // Removing an old picture first means that a successful load later proves this run wrote it.
  fs::remove(shot);
  // The script clicks the imported library Demo.PART and dumps the explorer once. It then turns
  // the preview on, picks item 1 of the list, dumps the preview and saves a picture of it to shot.
  const ProgramRun run = runScript("kicad",
                                   "click PART|2|Demo.PART\ndump\npreview on\nitem PART|3|1\nprevdump\nprevshot " +
                                       shot.string() + "\npreview off\n",
                                   {}, ws);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

  const std::vector<Dump> dumps = parseDumps(run.lines);
  // The script has exactly one dump command, so exactly one parsed dump is expected.
  ASSERT_EQ(dumps.size(), 1u) << run.out;
  EXPECT_NE(std::find_if(dumps[0].tree.begin(), dumps[0].tree.end(),
                         [](const std::string& node) { return node.find("PART|2|Demo.PART") == 0; }),
            dumps[0].tree.end())
      << run.out;
  // Exactly one list row is expected, since the symbol library defines only BUF. Field 1 of that
  // row carries the name BUF.
  ASSERT_EQ(dumps[0].items.size(), 1u) << run.out;
  ASSERT_GE(dumps[0].items[0].fields.size(), 2u);
  EXPECT_EQ(dumps[0].items[0].fields[1], "BUF");

  // The preview shows the element with its imported symbol and package.
  const auto caption = std::find_if(run.lines.begin(), run.lines.end(), [](const std::string& line) {
    // rfind with a start position of 0 can only match at the beginning, so this is a starts-with
    // test on the caption line.
    return line.rfind("Preview Element : BUF", 0) == 0;
  });
  ASSERT_NE(caption, run.lines.end()) << run.out;
  // The caption lists the element's symbols and its package, separated by " : ". Here they are the
  // single symbol BUF and the footprint SO-2.
  EXPECT_NE(caption->find("(BUF : SO-2)"), std::string::npos) << *caption;
  QImage picture;
  ASSERT_TRUE(picture.load(QString::fromStdString(shot.string()))) << run.out;
  // A width above 100 shows the file holds a real window picture and not an empty or placeholder
  // image.
  EXPECT_GT(picture.width(), 100);
}

}  // namespace
