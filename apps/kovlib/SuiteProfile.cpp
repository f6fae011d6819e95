/*
 * Builds the text of suite.ini from a SuiteProfileContent. ProfileTextWriter only appends, so the
 * output follows the order of the calls: the Tavro2K directories derived from the workspace
 * folder, INHOUSE switched off, then the four search-sequence sections and the four system-library
 * sections in kind order. Five explorer option tables follow. The same content therefore always
 * gives the same bytes.
 */
#include "SuiteProfile.h"

#include <utility>

namespace kovlib {

void ProfileTextWriter::section(const std::string& name) {
  // A blank line goes before every section but the first, so the text never starts with an empty
  // line.
  if (!text_.empty()) text_ += "\n";
  text_ += "[" + name + "]\n";
}

void ProfileTextWriter::key(const std::string& key, const std::string& value) { text_ += key + "=" + value + "\n"; }

namespace {

using Entries = std::vector<std::pair<const char*, int>>;

// An option table: "Number" with its leading blank, then caption,value entries.
void optionSection(ProfileTextWriter& w, const char* section, const Entries& entries) {
  w.section(section);
  // The count carries a leading blank: three entries give "Number= 3".
  w.key("Number", " " + std::to_string(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i)
    w.key(std::to_string(i + 1), std::string(entries[i].first) + "," + std::to_string(entries[i].second));
}

}  // namespace

std::string suiteProfileText(const SuiteProfileContent& c) {
  ProfileTextWriter w;
  const std::string& root = c.workspaceDir;
  w.section("Tavro2K");
  // Directories are formed by appending to the root with '/', which is why workspaceDir must have
  // no trailing separator. LibDir is written exactly as given.
  w.key("JobDir", root + "/JOB");
  w.key("LibDir", c.libraryDir);
  w.key("SysDir", root + "/SYS");
  w.key("QRN3JobDir", root + "/CADJOB");
  w.key("ZELcml", root + "/ZEL_CML");
  w.key("ZELudn", root + "/ZEL_UDN");
  w.key("ZELmod", root + "/ZEL_MOD");
  w.key("ZELsbk", root + "/ZEL_SBK");
  w.key("ZELwrk", root + "/ZEL_WRK");

  w.section("INHOUSE");
  w.key("Enabled", "0");

  // k follows the same kind order as the section-name arrays. An empty list still writes its
  // section header, with no keys under it.
  for (size_t k = 0; k < 4; ++k) {
    w.section(kSearchSequenceSections[k]);
    const auto& list = c.searchSequences[k];
    for (size_t i = 0; i < list.size(); ++i) w.key(std::to_string(i + 1), list[i]);
  }
  for (size_t k = 0; k < 4; ++k) {
    w.section(kSystemLibrarySections[k]);
    const auto& list = c.systemLibraries[k];
    for (size_t i = 0; i < list.size(); ++i) w.key(std::to_string(i + 1), list[i]);
  }

  // Column captions as installed with the suite; element columns follow the
  // listing's field order, the others the description fields of their kind.
  optionSection(w, "Explorer General Options", {{"Display Mode", 0}, {"Items in Page", 50}});
  optionSection(w, "Explorer Part Options",
                {{"Library", 1},
                 {"Full Name", 1},
                 {"Symbol", 1},
                 {"Package", 1},
                 {"Package Type", 1},
                 {"Manufacturer", 1},
                 {"Technology", 1},
                 {"Type", 1},
                 {"Ext. Index Code", 0},
                 {"MM Sim Code", 1},
                 {"Zel Sim Ref", 0},
                 {"Zel Element Code", 1}});
  optionSection(w, "Explorer Symbol Options",
                {{"Library", 1}, {"Description", 1}, {"Category", 1}, {"Pins", 1}, {"Standard", 0}});
  optionSection(w, "Explorer Package Options", {{"Library", 1}, {"Description", 1}, {"Mounting", 1}, {"Pads", 1}});
  optionSection(w, "Explorer Padstack Options", {{"Library", 1}, {"Type", 1}, {"Shape", 1}});
  return w.text();
}

}  // namespace kovlib
