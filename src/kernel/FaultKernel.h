#pragma once
// A kernel that forwards every call to another kernel and makes chosen calls
// fail: how the explorer's failure paths are driven in tests.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/Kernel.h"

namespace kov::kernel {

class FaultKernel final : public Kernel {
 public:
  explicit FaultKernel(Kernel& inner) : inner_(inner) {}
  // Wrapping another FaultKernel needs static_cast<Kernel&>: a copy would share
  // the wrapped kernel instead of stacking on top of it.
  FaultKernel(const FaultKernel&) = delete;
  FaultKernel& operator=(const FaultKernel&) = delete;

  // Makes the n-th use of `call` (counted from 1, from now on) fail; n = 0 makes
  // every use fail. Several rules may name the same call.
  void failOn(const std::string& call, int32_t n = 0);
  // Removes every failure rule.
  void clear();
  // Uses of `call` (failed ones included) since construction or clearLog().
  int32_t calls(const std::string& call) const;
  // Uses of `call` that were made to fail.
  int32_t failures(const std::string& call) const;
  // Every call in order, by name.
  const std::vector<std::string>& log() const { return log_; }
  void clearLog();

  Kernel& inner() { return inner_; }

  // Runs at every call, before it is passed on or failed: lets a test look at
  // the explorer at the moment it asks the kernel.
  std::function<void(const std::string& call)> onCall;

 private:
  template <class T>
  using Result = T;

 public:
// One forwarding member: a failed call returns the zero of its result type
// (0 or nullptr) without reaching the wrapped kernel.
#define KOV_FAULT_FORWARD(Ret, Name, Params, Args) \
  Ret Name Params override { return pass(#Name) ? inner_.Name Args : Result<Ret>{}; }

  KOV_FAULT_FORWARD(const char*, E_GetString, (const std::string& key), (key))
  KOV_FAULT_FORWARD(int32_t, E_SetString, (const std::string& key, const std::string& value), (key, value))
  KOV_FAULT_FORWARD(const void*, E_SysTable, (int32_t table), (table))
  KOV_FAULT_FORWARD(int32_t, E_MemCopy, (void* dest, const void* src, int32_t bytes), (dest, src, bytes))
  KOV_FAULT_FORWARD(int32_t, E_OpenLibrary, (const std::string& path, const std::string& type, int32_t mode),
                    (path, type, mode))
  KOV_FAULT_FORWARD(int32_t, E_OpenLibToRead, (int32_t handle, const std::string& name), (handle, name))
  KOV_FAULT_FORWARD(int32_t, E_OpenLibToWrite, (int32_t handle, const std::string& name), (handle, name))
  KOV_FAULT_FORWARD(int32_t, E_CloseLibWrite, (int32_t handle), (handle))
  KOV_FAULT_FORWARD(int32_t, E_CloseLibrary, (int32_t handle), (handle))
  KOV_FAULT_FORWARD(int32_t, E_DeleteLibObject, (int32_t handle, const std::string& name), (handle, name))
  KOV_FAULT_FORWARD(int32_t, E_GetPartInfo, (const std::string& path, int32_t count, PartInfoRecord* records),
                    (path, count, records))
  KOV_FAULT_FORWARD(int32_t, E_GetSymbolInfo, (const std::string& path, int32_t count, SymbolInfoRecord* records),
                    (path, count, records))
  KOV_FAULT_FORWARD(int32_t, E_GetPartInfoRange,
                    (const std::string& path, int32_t first, int32_t count, PartInfoRecord* records,
                     uint32_t* sequence),
                    (path, first, count, records, sequence))
  KOV_FAULT_FORWARD(int32_t, E_GetSymbolInfoRange,
                    (const std::string& path, int32_t first, int32_t count, SymbolInfoRecord* records,
                     uint32_t* sequence),
                    (path, first, count, records, sequence))
  KOV_FAULT_FORWARD(int32_t, DB_DataBase, (), ())
  KOV_FAULT_FORWARD(int32_t, DB_DeviceMap, (), ())
  KOV_FAULT_FORWARD(int32_t, DB_SymbMap, (), ())
  KOV_FAULT_FORWARD(int32_t, DB_PadStackMap, (), ())
  KOV_FAULT_FORWARD(int32_t, DB_HierarchyMap, (), ())
  KOV_FAULT_FORWARD(int32_t, DB_CurHier, (), ())
  KOV_FAULT_FORWARD(int32_t, DB_SetCurHier, (int32_t sheet), (sheet))
  KOV_FAULT_FORWARD(int32_t, DB_CurPage, (), ())
  KOV_FAULT_FORWARD(int32_t, DB_Page, (int32_t page), (page))
  KOV_FAULT_FORWARD(int32_t, DB_SchCompMap, (), ())
  KOV_FAULT_FORWARD(int32_t, DB_LayCompMap, (), ())
  KOV_FAULT_FORWARD(int32_t, OM_GetFirst, (int32_t map), (map))
  KOV_FAULT_FORWARD(int32_t, OM_SearchMask, (int32_t map, int32_t& position, int32_t value = 0, int32_t mask = 0),
                    (map, position, value, mask))
  KOV_FAULT_FORWARD(int32_t, OM_SearchName, (int32_t map, int32_t& position, const std::string& name),
                    (map, position, name))
  KOV_FAULT_FORWARD(int32_t, OM_SearchNameMask,
                    (int32_t map, int32_t& position, const std::string& name, int32_t value, int32_t mask),
                    (map, position, name, value, mask))
  KOV_FAULT_FORWARD(int32_t, OM_Object, (int32_t map, int32_t position), (map, position))
  KOV_FAULT_FORWARD(int32_t, OM_Add, (int32_t map, int32_t object), (map, object))
  KOV_FAULT_FORWARD(int32_t, OM_Delete, (int32_t map, int32_t object), (map, object))
  KOV_FAULT_FORWARD(const char*, O_GetName, (int32_t object), (object))
  KOV_FAULT_FORWARD(int32_t, O_Rename, (int32_t object, const std::string& name), (object, name))
  KOV_FAULT_FORWARD(int32_t, O_Mask, (int32_t object), (object))
  KOV_FAULT_FORWARD(int32_t, D_Device, (int32_t number = 0), (number))
  KOV_FAULT_FORWARD(int32_t, D_LoadDevice, (int32_t handle), (handle))
  KOV_FAULT_FORWARD(int32_t, D_ReadDevice, (int32_t device, DeviceRecord& record), (device, record))
  KOV_FAULT_FORWARD(int32_t, D_SaveDevice, (int32_t device), (device))
  KOV_FAULT_FORWARD(int32_t, S_Symbol, (int32_t number = 0), (number))
  KOV_FAULT_FORWARD(int32_t, S_LoadSymbol, (int32_t handle, int32_t number = 0), (handle, number))
  KOV_FAULT_FORWARD(int32_t, S_ReadSymbol, (int32_t symbol, SymbolRecord& record), (symbol, record))
  KOV_FAULT_FORWARD(int32_t, S_SaveSymbol, (int32_t symbol), (symbol))
  KOV_FAULT_FORWARD(int32_t, S_SymbolPadStackMap, (int32_t symbol), (symbol))
  KOV_FAULT_FORWARD(int32_t, S_CreateSymbol, (int32_t number, const std::string& name), (number, name))
  KOV_FAULT_FORWARD(int32_t, S_MakePadStack, (int32_t symbol, int32_t padstack), (symbol, padstack))
  KOV_FAULT_FORWARD(int32_t, DB_GetLayerTable, (LayerTable & table), (table))
  KOV_FAULT_FORWARD(int32_t, DB_SetLayerTable, (const LayerTable& table), (table))
  KOV_FAULT_FORWARD(int32_t, S_SetCompLocation, (int32_t symbol, int32_t x, int32_t y, int32_t rotation),
                    (symbol, x, y, rotation))
  KOV_FAULT_FORWARD(int32_t, S_SetPadLocation, (int32_t symbol), (symbol))
  KOV_FAULT_FORWARD(int32_t, S_FrameSymbolItems, (int32_t symbol, Frame & frame), (symbol, frame))
  KOV_FAULT_FORWARD(int32_t, S_FrameSymbolEntries, (int32_t symbol, Frame & frame), (symbol, frame))
  KOV_FAULT_FORWARD(int32_t, G_GetDC, (DrawSurface * surface), (surface))
  KOV_FAULT_FORWARD(int32_t, G_DeleteDC, (int32_t dc), (dc))
  KOV_FAULT_FORWARD(int32_t, G_OpenDC,
                    (int32_t dc, int32_t width, int32_t height, double centreX, double centreY, double scale),
                    (dc, width, height, centreX, centreY, scale))
  KOV_FAULT_FORWARD(int32_t, G_CloseDC, (int32_t dc), (dc))
  KOV_FAULT_FORWARD(int32_t, G_DPtoLP, (int32_t dc, int32_t& x, int32_t& y), (dc, x, y))
  KOV_FAULT_FORWARD(int32_t, G_ChangeBackgroundColor, (int32_t dc, int32_t colour), (dc, colour))
  KOV_FAULT_FORWARD(int32_t, S_DrawSymbol, (int32_t dc, int32_t symbol, int32_t flags), (dc, symbol, flags))
  KOV_FAULT_FORWARD(int32_t, C_SearchDevice, (const std::string& element), (element))
  KOV_FAULT_FORWARD(int32_t, C_SearchSymbol, (const std::string& symbol), (symbol))
  KOV_FAULT_FORWARD(int32_t, L_SearchDevice, (const std::string& element), (element))
  KOV_FAULT_FORWARD(int32_t, L_SearchSymbol, (const std::string& package), (package))
  KOV_FAULT_FORWARD(int32_t, H_DispTopic, (int32_t window, const std::string& helpFile, int32_t topic),
                    (window, helpFile, topic))

#undef KOV_FAULT_FORWARD

 private:
  // Logs the call and answers whether it may reach the wrapped kernel.
  bool pass(const char* call);

  struct Rule {
    std::string call;
    int32_t nth = 0;   // 0: every use
    int32_t seen = 0;  // uses since the rule was set
  };

  Kernel& inner_;
  std::vector<Rule> rules_;
  std::map<std::string, int32_t> calls_;
  std::map<std::string, int32_t> failures_;
  std::vector<std::string> log_;
};

}  // namespace kov::kernel
