#pragma once
// The suite kernel stand-in that ships inside libkovexplr, for hosts that have
// no kernel of their own: the kernel calls, plus what the suite's main
// application does to it (open the design, show help topics).
//
// Before creating clsKOVexplr a host sets the shared strings the explorer
// reads with E_SetString: "IniFile" (the suite's profile file),
// "PRODUCT_NAME", "MAKER_NAME", the clipboard format numbers
// "OLEPARTLIBFORMAT", "OLESYMLIBFORMAT", "OLEPKGLIBFORMAT", "OLEPADLIBFORMAT",
// and "MAINWIDTH", "ChkPathExplr", "SSQ" (each "0" when unused).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kovexplr/Kernel.h"

namespace kov::kernel {

class SuiteKernel : public Kernel {
 public:
  // Help mode published in system table 12 (4 bytes at offset 2044).
  virtual void setHelpMode(int32_t mode) = 0;
  // Opens a design file (JSON), closing the one open before; returns
  // DB_DataBase() (> 0), or 0 with the reason in *error when it is refused.
  virtual int32_t loadDesignFile(const std::string& path, std::string* error = nullptr) = 0;
  virtual void closeDesign() = 0;
  // Makes `page` (1-based) the current page of the current sheet; false when out of range.
  virtual bool setCurrentPage(int32_t page) = 0;
  // The host's help window: H_DispTopic hands its arguments on; without one
  // H_DispTopic shows nothing and returns 0.
  using HelpDisplay = std::function<void(int32_t window, const std::string& helpFile, int32_t topic)>;
  virtual void setHelpDisplay(HelpDisplay display) = 0;
};

// A fresh kernel: no design open, no shared string set.
std::unique_ptr<SuiteKernel> createSuiteKernel();

}  // namespace kov::kernel
