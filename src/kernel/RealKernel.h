#pragma once
// The kernel stand-in: shared strings, system tables, library files through
// LibraryFile, and the open design as numbered objects in ordered maps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kernel/Design.h"
#include "kernel/Kernel.h"
#include "kovexplr/SuiteKernel.h"

namespace kov::kernel {

// Masks of the design objects that are no library objects (above kMaskElement).
inline constexpr int32_t kMaskSheet = 16;
inline constexpr int32_t kMaskPage = 32;
inline constexpr int32_t kMaskSchComponent = 64;
inline constexpr int32_t kMaskLayComponent = 128;

class RealKernel final : public SuiteKernel {
 public:
  RealKernel();
  ~RealKernel() override;
  RealKernel(const RealKernel&) = delete;
  RealKernel& operator=(const RealKernel&) = delete;

  // --- host side
  // Help mode published in system table 12 (4 bytes at offset 2044).
  void setHelpMode(int32_t mode) override;
  // Opens a design (closing the one open before); returns DB_DataBase() (> 0).
  int32_t openDesign(const DesignData& design);
  // loadDesign + openDesign; 0 (reason in *error) when the file is refused.
  int32_t loadDesignFile(const std::string& path, std::string* error = nullptr) override;
  void closeDesign() override;
  // The open design rebuilt from the kernel's objects (empty when none is open);
  // temporary preview objects are not part of it.
  DesignData design() const;
  // Library handles not closed yet.
  int32_t openLibraryCount() const;
  // Makes `page` (1-based) the current page of the current sheet; false when out of range.
  bool setCurrentPage(int32_t page) override;
  // The host's help window: H_DispTopic hands its arguments on; without one
  // H_DispTopic shows nothing and returns 0.
  void setHelpDisplay(HelpDisplay display) override;

  // --- shared strings (keys matched without case)
  const char* E_GetString(const std::string& key) override;
  int32_t E_SetString(const std::string& key, const std::string& value) override;

  // --- system tables
  const void* E_SysTable(int32_t table) override;
  int32_t E_MemCopy(void* dest, const void* src, int32_t bytes) override;

  // --- library files
  int32_t E_OpenLibrary(const std::string& path, const std::string& type, int32_t mode) override;
  int32_t E_OpenLibToRead(int32_t handle, const std::string& name) override;
  int32_t E_OpenLibToWrite(int32_t handle, const std::string& name) override;
  int32_t E_CloseLibWrite(int32_t handle) override;
  int32_t E_CloseLibrary(int32_t handle) override;
  int32_t E_DeleteLibObject(int32_t handle, const std::string& name) override;
  int32_t E_GetPartInfo(const std::string& path, int32_t count, PartInfoRecord* records) override;
  int32_t E_GetSymbolInfo(const std::string& path, int32_t count, SymbolInfoRecord* records) override;
  int32_t E_GetPartInfoRange(const std::string& path, int32_t first, int32_t count, PartInfoRecord* records,
                             uint32_t* sequence) override;
  int32_t E_GetSymbolInfoRange(const std::string& path, int32_t first, int32_t count, SymbolInfoRecord* records,
                               uint32_t* sequence) override;

  // --- the open design
  int32_t DB_DataBase() override;
  int32_t DB_DeviceMap() override;
  int32_t DB_SymbMap() override;
  int32_t DB_PadStackMap() override;
  int32_t DB_HierarchyMap() override;
  int32_t DB_CurHier() override;
  int32_t DB_SetCurHier(int32_t sheet) override;
  int32_t DB_CurPage() override;
  int32_t DB_Page(int32_t page) override;
  int32_t DB_SchCompMap() override;
  int32_t DB_LayCompMap() override;

  // --- object maps
  int32_t OM_GetFirst(int32_t map) override;
  int32_t OM_SearchMask(int32_t map, int32_t& position, int32_t value = 0, int32_t mask = 0) override;
  int32_t OM_SearchName(int32_t map, int32_t& position, const std::string& name) override;
  int32_t OM_SearchNameMask(int32_t map, int32_t& position, const std::string& name, int32_t value,
                            int32_t mask) override;
  int32_t OM_Object(int32_t map, int32_t position) override;
  int32_t OM_Add(int32_t map, int32_t object) override;
  int32_t OM_Delete(int32_t map, int32_t object) override;
  const char* O_GetName(int32_t object) override;
  int32_t O_Rename(int32_t object, const std::string& name) override;
  int32_t O_Mask(int32_t object) override;

  // --- elements
  int32_t D_Device(int32_t number = 0) override;
  int32_t D_LoadDevice(int32_t handle) override;
  int32_t D_ReadDevice(int32_t device, DeviceRecord& record) override;
  int32_t D_SaveDevice(int32_t device) override;

  // --- symbols, packages, padstacks
  int32_t S_Symbol(int32_t number = 0) override;
  int32_t S_LoadSymbol(int32_t handle, int32_t number = 0) override;
  int32_t S_ReadSymbol(int32_t symbol, SymbolRecord& record) override;
  int32_t S_SaveSymbol(int32_t symbol) override;
  int32_t S_SymbolPadStackMap(int32_t symbol) override;
  int32_t S_CreateSymbol(int32_t number, const std::string& name) override;
  int32_t S_MakePadStack(int32_t symbol, int32_t padstack) override;

  // --- drawing
  int32_t DB_GetLayerTable(LayerTable& table) override;
  int32_t DB_SetLayerTable(const LayerTable& table) override;
  int32_t S_SetCompLocation(int32_t symbol, int32_t x, int32_t y, int32_t rotation) override;
  int32_t S_SetPadLocation(int32_t symbol) override;
  int32_t S_FrameSymbolItems(int32_t symbol, Frame& frame) override;
  int32_t S_FrameSymbolEntries(int32_t symbol, Frame& frame) override;
  int32_t G_GetDC(DrawSurface* surface) override;
  int32_t G_DeleteDC(int32_t dc) override;
  int32_t G_OpenDC(int32_t dc, int32_t width, int32_t height, double centreX, double centreY, double scale) override;
  int32_t G_CloseDC(int32_t dc) override;
  int32_t G_DPtoLP(int32_t dc, int32_t& x, int32_t& y) override;
  int32_t G_ChangeBackgroundColor(int32_t dc, int32_t colour) override;
  int32_t S_DrawSymbol(int32_t dc, int32_t symbol, int32_t flags) override;

  // --- usage searches
  int32_t C_SearchDevice(const std::string& element) override;
  int32_t C_SearchSymbol(const std::string& symbol) override;
  int32_t L_SearchDevice(const std::string& element) override;
  int32_t L_SearchSymbol(const std::string& package) override;

  // --- help
  int32_t H_DispTopic(int32_t window, const std::string& helpFile, int32_t topic) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> d_;
};

}  // namespace kov::kernel
