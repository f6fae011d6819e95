/*
 * Builds the kovlib command line with CLI11 and runs the one command it names. Each subcommand
 * binds its options directly to local option structs or strings, so after parsing those locals
 * hold the values the user gave. Some locals are shared: copy and move share one TransferOptions,
 * the two db subcommands share their strings, and so do the two seq subcommands and rmlib with
 * renlib. The shared locals cannot clash, because require_subcommand(1) with a positive count
 * demands exactly one top-level subcommand. A chain of parsed() checks then hands the filled
 * options to the matching run function, whose return value becomes the exit code.
 */
#include "KovlibCli.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "CheckWorkspace.h"
#include "Commands.h"
#include "DatabaseCommands.h"
#include "ImportKicad.h"
#include "MaintenanceCommands.h"
#include "RenderCommand.h"
#include "SampleWorkspace.h"
#include "ShowCommand.h"
#include "TransferCommands.h"
#include "WorkspaceList.h"

namespace kovlib {

// Returns 0 when help or version is printed, 2 for any other parse error or for a request no
// branch handles, and otherwise whatever the chosen run function returns.
int runKovlib(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Command-line tool of the component-library explorer", "kovlib"};
  app.require_subcommand(1);

  // The defaults are stored before their options are added, so capture_default_str shows them in
  // the help text.
  SampleOptions sample;
  sample.elements = SampleWorkspace::kDefaultBulkElements;
  sample.seed = SampleWorkspace::kDefaultSeed;
  CLI::App* cmdSample =
      app.add_subcommand("sample", "Write a sample workspace: libraries, Parts.abd, suite.ini, design.json");
  cmdSample->add_option("DIR", sample.dir, "Workspace folder (must be missing or empty)")->required();
  cmdSample
      ->add_option("--elements", sample.elements,
                   "Elements of the bulk library " + std::string(SampleWorkspace::kBulkLibrary))
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  cmdSample->add_option("--seed", sample.seed, "Seed of the generated content")->capture_default_str();
  cmdSample->add_flag("--force", sample.force, "Write into a folder that is not empty, replacing the sample's files");

  // `list` and `workspaceList` are both filled by the list subcommand; which run function receives
  // them depends on whether --workspace was given.
  ListOptions list;
  WorkspaceListOptions workspaceList;
  CLI::App* cmdList = app.add_subcommand("list", "List the objects of a library page by page");
  cmdList
      ->add_option("LIBFILE", list.file,
                   "Library file; with --workspace a library of the workspace by file name, "
                   "\"(PROJECT LIBRARY)\" or node key")
      ->required();
  CLI::Option* workspace = cmdList->add_option(
      "--workspace", workspaceList.workspace,
      "Workspace folder (suite.ini, design.json): list as the explorer does, with its columns and page size");
  CLI::Option* kind =
      cmdList->add_option("--kind", workspaceList.kind, "Kind of \"(PROJECT LIBRARY)\": PART, SYM, PKG or PAD")
          ->capture_default_str();
  // Giving --kind without --workspace is a parse error (exit 2) instead of being silently ignored
  // by runList.
  kind->needs(workspace);
  cmdList->add_option("--page", list.page, "Page to show (clamped to the last page)")->capture_default_str();
  CLI::Option* perPage = cmdList->add_option("--per-page", list.perPage, "Objects per page; 0 lists all")
                             ->check(CLI::NonNegativeNumber)
                             ->capture_default_str();
  CLI::Option* all = cmdList->add_flag("--all", list.all, "List all objects");
  // Giving both --per-page and --all is refused at parse time.
  perPage->excludes(all);

  std::vector<std::string> files;
  std::string checkWorkspace;
  CLI::App* cmdCheck = app.add_subcommand("check", "Verify library files");
  // `files` is not marked required, so a check with neither files nor --workspace gets through
  // parsing and is rejected separately below.
  CLI::Option* checkFiles = cmdCheck->add_option("LIBFILE", files, "Library files");
  CLI::Option* checkAll = cmdCheck->add_option(
      "--workspace", checkWorkspace,
      "Workspace folder (suite.ini): every library of its library folder, and leftover temporary files");
  // Naming library files together with --workspace is refused during parsing.
  checkFiles->excludes(checkAll);

  std::string dbWorkspace, dbLibrary;
  CLI::App* cmdDb = app.add_subcommand("db", "The parts database Parts.abd of a workspace");
  // db alone is refused, because exactly one of update-search or rows must follow.
  cmdDb->require_subcommand(1);
  CLI::App* cmdUpdateSearch =
      cmdDb->add_subcommand("update-search", "Update in Search: the library's rows again, and the library in DEVLIBS");
  cmdUpdateSearch->add_option("--workspace", dbWorkspace, "Workspace folder (suite.ini)")->required();
  cmdUpdateSearch->add_option("LIBRARY", dbLibrary, "Element library file of the library folder")->required();
  CLI::App* cmdRows = cmdDb->add_subcommand("rows", "The rows of PartFields, tab-separated, by Library and Name");
  cmdRows->add_option("--workspace", dbWorkspace, "Workspace folder (suite.ini)")->required();
  // Unlike update-search, rows does not require LIBRARY; runDbRows then receives an empty
  // `dbLibrary`.
  cmdRows->add_option("LIBRARY", dbLibrary, "Only the rows of this library file");

  std::string seqWorkspace, seqKind;
  std::vector<std::string> seqLibraries;
  CLI::App* cmdSeq = app.add_subcommand("seq", "The library search sequences of a workspace");
  cmdSeq->require_subcommand(1);
  CLI::App* cmdSeqShow = cmdSeq->add_subcommand("show", "The kind's search sequence, one library per line");
  cmdSeqShow->add_option("--workspace", seqWorkspace, "Workspace folder (suite.ini)")->required();
  cmdSeqShow->add_option("KIND", seqKind, "PART, SYM, PKG or PAD")->required();
  CLI::App* cmdSeqSet =
      cmdSeq->add_subcommand("set", "Accept the search sequence dialog with these libraries checked, in this order");
  cmdSeqSet->add_option("--workspace", seqWorkspace, "Workspace folder (suite.ini)")->required();
  cmdSeqSet->add_option("KIND", seqKind, "PART, SYM, PKG or PAD")->required();
  // LIB is optional, so set can receive an empty list of libraries.
  cmdSeqSet->add_option("LIB", seqLibraries, "Library files of the kind, first searched first");

  TransferOptions transferOptions;
  CLI::App* cmdCopy =
      app.add_subcommand("copy", "Copy objects into another library as the explorer's Copy and Paste do");
  CLI::App* cmdMove =
      app.add_subcommand("move", "Move objects into another library as the explorer's Cut and Paste do");
  // Both subcommands bind to the same fields; which verb was given is recorded later from
  // cmdMove->parsed().
  for (CLI::App* cmd : {cmdCopy, cmdMove}) {
    cmd->add_option("--workspace", transferOptions.workspace, "Workspace folder (suite.ini, design.json)")->required();
    cmd->add_option("SOURCE", transferOptions.source,
                    "Library file of the library folder, or \"(PROJECT LIBRARY)\" for the design's objects")
        ->required();
    cmd->add_option("NAME", transferOptions.names, "Objects to transfer")->required();
    cmd->add_option("--to", transferOptions.target, "Target library file of the same kind")->required();
    // IsMember accepts only the exact strings all or none; anything else fails parsing with exit
    // 2.
    cmd->add_option("--overwrite", transferOptions.overwrite,
                    "Objects the target holds already: all (overwrite) or none (skip)")
        ->check(CLI::IsMember({"all", "none"}))
        ->capture_default_str();
  }

  DeleteOptions deleteOptions;
  CLI::App* cmdDelete = app.add_subcommand("delete", "Delete objects of a library as the explorer's Delete does");
  cmdDelete->add_option("--workspace", deleteOptions.workspace, "Workspace folder (suite.ini, design.json)")
      ->required();
  cmdDelete
      ->add_option("LIBRARY", deleteOptions.library,
                   "Library file of the library folder, or \"(PROJECT LIBRARY)\" for the design's objects")
      ->required();
  cmdDelete->add_option("NAME", deleteOptions.names, "Objects to delete")->required();
  cmdDelete->add_option("--kind", deleteOptions.kind, "Kind of the design's objects: PART, SYM, PKG or PAD")
      ->capture_default_str();
  cmdDelete->add_flag("--force-used", deleteOptions.forceUsed,
                      "Delete design objects the schematic or layout uses (the question answered Yes)");

  RenameOptions renameOptions;
  CLI::App* cmdRename = app.add_subcommand("rename", "Rename an object of a library as a label edit in the list does");
  cmdRename->add_option("--workspace", renameOptions.workspace, "Workspace folder (suite.ini)")->required();
  cmdRename->add_option("LIBRARY", renameOptions.library, "Library file of the library folder")->required();
  cmdRename->add_option("OLD", renameOptions.oldName, "The object's name")->required();
  cmdRename->add_option("NEW", renameOptions.newName, "Its new name")->required();

  std::string libWorkspace, libName, libNewName;
  CLI::App* cmdRmlib = app.add_subcommand("rmlib", "Delete a library file as the explorer's Delete on its node does");
  cmdRmlib->add_option("--workspace", libWorkspace, "Workspace folder (suite.ini)")->required();
  cmdRmlib->add_option("LIBRARY", libName, "Library file of the library folder")->required();
  CLI::App* cmdRenlib = app.add_subcommand("renlib", "Rename a library file as a label edit on its node does");
  cmdRenlib->add_option("--workspace", libWorkspace, "Workspace folder (suite.ini)")->required();
  cmdRenlib->add_option("LIBRARY", libName, "Library file of the library folder")->required();
  cmdRenlib->add_option("NEWNAME", libNewName, "New display name (the kind's extension is added when missing)")
      ->required();

  NewLibraryOptions newLibraryOptions;
  CLI::App* cmdNewlib = app.add_subcommand("newlib", "Create an empty library as File > New does");
  cmdNewlib->add_option("--workspace", newLibraryOptions.workspace, "Workspace folder (suite.ini)")->required();
  cmdNewlib->add_option("KIND", newLibraryOptions.kind, "0-3, element, symbol, package or padstack")->required();
  // When NAME is not given, `newLibraryOptions.name` stays empty and the library keeps its
  // provisional name.
  cmdNewlib->add_option("NAME", newLibraryOptions.name, "Name to give it instead of the provisional one");

  RenderOptions renderOptions;
  CLI::App* cmdRender = app.add_subcommand("render", "Draw a library object as the preview does into a PNG file");
  cmdRender->add_option("--workspace", renderOptions.workspace, "Workspace folder (suite.ini)")->required();
  cmdRender->add_option("LIBRARY", renderOptions.library, "Library file of the library folder")->required();
  cmdRender->add_option("NAME", renderOptions.name, "The object to draw")->required();
  cmdRender->add_option("--out", renderOptions.out, "PNG file to write")->required();
  // --size is passed through as the text WIDTHxHEIGHT; this file does not parse or check it.
  cmdRender->add_option("--size", renderOptions.size, "Picture size WIDTHxHEIGHT in pixels")->capture_default_str();

  ShowOptions showOptions;
  CLI::App* cmdShow = app.add_subcommand("show", "Print one library object whole, as text or JSON");
  cmdShow->add_option("--workspace", showOptions.workspace, "Workspace folder (suite.ini)")->required();
  cmdShow->add_option("LIBRARY", showOptions.library, "Library file of the library folder")->required();
  cmdShow->add_option("NAME", showOptions.name, "The object to print")->required();
  cmdShow->add_flag("--json", showOptions.json, "Print the object as JSON");

  ImportKicadOptions importOptions;
  CLI::App* cmdImport = app.add_subcommand(
      "import-kicad", "Import KiCad 6 symbol libraries and footprint folders into a workspace's library folder");
  cmdImport->add_option("--workspace", importOptions.workspace, "Workspace folder (made when it has no suite.ini)")
      ->required();
  cmdImport->add_option("PATH", importOptions.paths, "A .kicad_sym file, a .pretty folder, or a folder holding them")
      ->required();
  cmdImport->add_option("--prefix", importOptions.prefix, "Put before every library name");
  cmdImport->add_flag("--update", importOptions.update,
                      "Import into the libraries of the same names: changed objects replaced, new ones added");
  cmdImport->add_flag("--add-to-search", importOptions.addToSearch,
                      "The libraries written join their kind's search sequence");

  // CLI11 also signals --help and --version through ParseError, which is why these reach the
  // catch.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints help, the version or the error message to the given streams. Its 0 (success,
    // for help or version) is kept as 0; any other code is reduced to the usage exit code 2.
    return app.exit(e, out, err) == 0 ? 0 : 2;
  }
  if (cmdSample->parsed()) return runSample(sample, out, err);
  // count() tells whether --workspace appeared on the command line. Its presence alone chooses the
  // workspace listing, which reuses the LIBFILE, --page, --per-page and --all values parsed into
  // `list`.
  if (cmdList->parsed() && workspace->count() > 0) {
    workspaceList.library = list.file;
    workspaceList.page = list.page;
    // -1 marks --per-page as not given, so the stored default is not passed on as if the user had
    // typed it. For example, with no --per-page the workspace listing receives -1, while
    // --per-page 0 passes 0 through.
    workspaceList.perPage = perPage->count() > 0 ? list.perPage : -1;
    workspaceList.all = list.all;
    return runWorkspaceList(workspaceList, out, err);
  }
  if (cmdList->parsed()) return runList(list, out, err);
  // This must come before the empty-files test: with --workspace, `files` is always empty because
  // the two options exclude each other.
  if (cmdCheck->parsed() && checkAll->count() > 0) return runCheckWorkspace(checkWorkspace, out, err);
  // A check with nothing to verify is reported as a usage error (exit 2).
  if (cmdCheck->parsed() && files.empty()) {
    err << "kovlib: check: library files or --workspace are required\n";
    return 2;
  }
  if (cmdCheck->parsed()) return runCheck(files, out, err);
  if (cmdUpdateSearch->parsed()) return runDbUpdateSearch(dbWorkspace, dbLibrary, out, err);
  if (cmdRows->parsed()) return runDbRows(dbWorkspace, dbLibrary, out, err);
  // The transfer is one code path with a direction flag; a copy leaves `move` false.
  if (cmdCopy->parsed() || cmdMove->parsed()) {
    transferOptions.move = cmdMove->parsed();
    return runTransfer(transferOptions, out, err);
  }
  if (cmdDelete->parsed()) return runDelete(deleteOptions, out, err);
  if (cmdRename->parsed()) return runRename(renameOptions, out, err);
  if (cmdRmlib->parsed()) return runRemoveLibrary(libWorkspace, libName, out, err);
  if (cmdRenlib->parsed()) return runRenameLibrary(libWorkspace, libName, libNewName, out, err);
  if (cmdNewlib->parsed()) return runNewLibrary(newLibraryOptions, out, err);
  if (cmdSeqShow->parsed()) return runSeqShow(seqWorkspace, seqKind, out, err);
  if (cmdSeqSet->parsed()) return runSeqSet(seqWorkspace, seqKind, seqLibraries, out, err);
  // The program path from argv[0] goes to runRender when there is one; nullptr when argc is 0.
  if (cmdRender->parsed()) return runRender(renderOptions, argc > 0 ? argv[0] : nullptr, out, err);
  if (cmdShow->parsed()) return runShow(showOptions, out, err);
  // This is the last subcommand, so its options reach runImportKicad; the exit codes 0, 1 and 2
  // described in ImportKicad.h pass through unchanged.
  if (cmdImport->parsed()) return runImportKicad(importOptions, out, err);
  // This is reached only if a subcommand was parsed without a matching branch above.
  return 2;
}

}  // namespace kovlib
