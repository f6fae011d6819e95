// A host that has nothing but the installed component: the suite kernel
// stand-in from its factory, the shared strings, the design file, and
// clsKOVexplr over the component's own Qt desktop.
//   kovexplr_host WORKSPACE SHARE_DIR
// prints what it sees and exits 0 when Load succeeded and "KOVEXPLR,EX"
// brought exactly one "SHUTDOWN".
#include <dlfcn.h>

#include <QApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "kovexplr/SuiteKernel.h"
#include "kovexplr/Version.h"
#include "kovexplr/clsKOVexplr.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kovexplr_host WORKSPACE SHARE_DIR\n";
    return 2;
  }
  const std::string workspace = argv[1];
  QApplication app(argc, argv);

  std::cout << "Version " << kovexplr_version() << '\n';
  // Which libkovexplr answered: the test checks it is the installed one.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&kovexplr_version), &info) != 0 && info.dli_fname != nullptr)
    std::cout << "Library " << info.dli_fname << '\n';

  std::unique_ptr<kov::kernel::SuiteKernel> kernel = kov::kernel::createSuiteKernel();
  kernel->E_SetString("IniFile", workspace + "/suite.ini");
  kernel->E_SetString("PRODUCT_NAME", "Tavro2K");
  kernel->E_SetString("MAKER_NAME", "Kovra");
  kernel->E_SetString("OLEPARTLIBFORMAT", "49920");
  kernel->E_SetString("OLESYMLIBFORMAT", "49921");
  kernel->E_SetString("OLEPKGLIBFORMAT", "49922");
  kernel->E_SetString("OLEPADLIBFORMAT", "49923");
  for (const char* key : {"MAINWIDTH", "ChkPathExplr", "SSQ"}) kernel->E_SetString(key, "0");
  std::string why;
  const int32_t design = kernel->loadDesignFile(workspace + "/design.json", &why);
  std::cout << "Design " << (design > 0 ? "open" : "refused: " + why) << '\n';

  int shutdowns = 0;
  bool loaded = false;
  {
    clsKOVexplr explorer(*kernel);
    explorer.NotifyServer = [&shutdowns](std::string& module, std::string& command) {
      std::cout << "NotifyServer " << module << ' ' << command << '\n';
      if (module == "KOVEXPLR" && command == "SHUTDOWN") ++shutdowns;
    };
    explorer.LoadDropData = [](const std::vector<EXP_SEARCHRESULT>& results) {
      std::cout << "LoadDropData " << results.size() << '\n';
    };
    explorer.SeverPath(argv[2]);
    loaded = explorer.Load(0);
    std::cout << "Load " << (loaded ? "true" : "false") << '\n';
    explorer.NotifyMe("KOVWINXP", "");  // an empty command does nothing
    explorer.NotifyMe("KOVWINXP", "KOVEXPLR,EX");
  }
  std::cout << "Shutdowns " << shutdowns << '\n';
  return loaded && shutdowns == 1 ? 0 : 1;
}
