#pragma once
// The suite kernel as the explorer calls it, and as a host passes it to
// clsKOVexplr: flat calls on strings and 32-bit integers. Results above 0 are
// handles, numbers or success; 0 or less is failure or none. Strings returned
// as `const char*` are owned by the kernel and stay valid until the next call
// that changes the same object or key.
#include <cstdint>
#include <string>

#include "kovexplr/Drawing.h"

namespace kov::kernel {

// Filled by E_GetPartInfo (element libraries): name, a string the explorer
// ignores, description.
struct PartInfoRecord {
  std::string name;
  std::string reserved;
  std::string description;
};

// Filled by E_GetSymbolInfo (symbol libraries): name, description, a value the
// explorer ignores (here the object's mask).
struct SymbolInfoRecord {
  std::string name;
  std::string description;
  int32_t value = 0;
};

// D_ReadDevice: six fields; field 2 is the name and field 4 the description.
struct DeviceRecord {
  int32_t number = 0;                 // 1
  const char* name = nullptr;         // 2
  int32_t symbolCount = 0;            // 3
  const char* description = nullptr;  // 4
  int32_t packageNumber = 0;          // 5: number of its package in the design, 0 if absent
  int32_t pinPadCount = 0;            // 6
};

// S_ReadSymbol: name, a second string (the object's kind word), description.
struct SymbolRecord {
  int32_t number = 0;
  const char* name = nullptr;
  const char* kindName = nullptr;  // "SYMBOL", "PACKAGE" or "PADSTACK"
  const char* description = nullptr;
  int32_t mask = 0;
  int32_t itemCount = 0;
  int32_t pinCount = 0;  // pins of a symbol, pads of a package, shapes of a padstack
};

// Reserved numbers for temporary preview objects.
inline constexpr int32_t kTempSymbol0 = -73000;
inline constexpr int32_t kTempSymbol1 = -73001;
inline constexpr int32_t kTempSymbol2 = -73002;
inline constexpr int32_t kTempObject0 = -73100;
inline constexpr int32_t kTempObject1 = -73200;
inline constexpr int32_t kTempObject2 = -73201;
// Further symbols of an element beyond the third: -73003 down to this one.
inline constexpr int32_t kTempSymbolFurthest = -73099;

class Kernel {
 public:
  virtual ~Kernel() = default;

  // --- shared strings
  virtual const char* E_GetString(const std::string& key) = 0;  // nullptr when unset
  virtual int32_t E_SetString(const std::string& key, const std::string& value) = 0;

  // --- system tables (table 12 holds the help mode as a 4-byte value at offset 2044)
  virtual const void* E_SysTable(int32_t table) = 0;
  virtual int32_t E_MemCopy(void* dest, const void* src, int32_t bytes) = 0;

  // --- library files
  // mode 0 read, -1 write (creates a missing file). Returns a handle > 0.
  virtual int32_t E_OpenLibrary(const std::string& path, const std::string& type, int32_t mode) = 0;
  // > 0 when the object exists; makes it the handle's object to load.
  virtual int32_t E_OpenLibToRead(int32_t handle, const std::string& name) = 0;
  // > 0 when the next D_SaveDevice / S_SaveSymbol may store `name` into the library.
  virtual int32_t E_OpenLibToWrite(int32_t handle, const std::string& name) = 0;
  virtual int32_t E_CloseLibWrite(int32_t handle) = 0;
  virtual int32_t E_CloseLibrary(int32_t handle) = 0;
  virtual int32_t E_DeleteLibObject(int32_t handle, const std::string& name) = 0;
  // Fill `records[0..count-1]` with the library's objects, sorted by name.
  // Returns the number of objects, or 0 or less when the file cannot be read or
  // holds another number of objects than `count`.
  virtual int32_t E_GetPartInfo(const std::string& path, int32_t count, PartInfoRecord* records) = 0;
  virtual int32_t E_GetSymbolInfo(const std::string& path, int32_t count, SymbolInfoRecord* records) = 0;
  // One range of that order: the objects at positions first..first+count-1
  // (from 0) into `records`, read from the library's name index without
  // reading the others. Returns how many were filled (fewer at the end, 0
  // past it), or -1 when the file cannot be read. *sequence (when given) gets
  // the commit sequence the range belongs to, the header's u32 at offset 12.
  virtual int32_t E_GetPartInfoRange(const std::string& path, int32_t first, int32_t count, PartInfoRecord* records,
                                     uint32_t* sequence) = 0;
  virtual int32_t E_GetSymbolInfoRange(const std::string& path, int32_t first, int32_t count,
                                       SymbolInfoRecord* records, uint32_t* sequence) = 0;

  // --- the open design
  virtual int32_t DB_DataBase() = 0;  // 0 while no design is open
  virtual int32_t DB_DeviceMap() = 0;
  virtual int32_t DB_SymbMap() = 0;
  virtual int32_t DB_PadStackMap() = 0;
  virtual int32_t DB_HierarchyMap() = 0;
  virtual int32_t DB_CurHier() = 0;  // number of the current sheet
  virtual int32_t DB_SetCurHier(int32_t sheet) = 0;
  virtual int32_t DB_CurPage() = 0;           // current page index, 1-based
  virtual int32_t DB_Page(int32_t page) = 0;  // object number of that page of the current sheet
  virtual int32_t DB_SchCompMap() = 0;        // schematic components of the current sheet
  virtual int32_t DB_LayCompMap() = 0;        // layout components

  // --- object maps
  virtual int32_t OM_GetFirst(int32_t map) = 0;  // a search position
  // Next object with (O_Mask(obj) & mask) == value after `position`; mask 0 takes all.
  virtual int32_t OM_SearchMask(int32_t map, int32_t& position, int32_t value = 0, int32_t mask = 0) = 0;
  virtual int32_t OM_SearchName(int32_t map, int32_t& position, const std::string& name) = 0;
  virtual int32_t OM_SearchNameMask(int32_t map, int32_t& position, const std::string& name, int32_t value,
                                    int32_t mask) = 0;
  virtual int32_t OM_Object(int32_t map, int32_t position) = 0;  // object at a position
  virtual int32_t OM_Add(int32_t map, int32_t object) = 0;
  virtual int32_t OM_Delete(int32_t map, int32_t object) = 0;  // removes and frees the object
  virtual const char* O_GetName(int32_t object) = 0;
  virtual int32_t O_Rename(int32_t object, const std::string& name) = 0;
  virtual int32_t O_Mask(int32_t object) = 0;

  // --- elements (devices)
  virtual int32_t D_Device(int32_t number = 0) = 0;  // 0: the current device; else non-zero when it exists
  // Loads the object opened by E_OpenLibToRead on `handle` into the design as the
  // current device; returns its number.
  virtual int32_t D_LoadDevice(int32_t handle) = 0;
  virtual int32_t D_ReadDevice(int32_t device, DeviceRecord& record) = 0;
  // Saves the device into the library opened by E_OpenLibToWrite, under that name.
  virtual int32_t D_SaveDevice(int32_t device) = 0;

  // --- symbols, packages, padstacks
  virtual int32_t S_Symbol(int32_t number = 0) = 0;  // 0: the current symbol; else non-zero when it exists
  // Loads into the design as the current symbol; `number` < 0 places it under that
  // reserved number (replacing what was there), 0 takes a fresh number.
  virtual int32_t S_LoadSymbol(int32_t handle, int32_t number = 0) = 0;
  virtual int32_t S_ReadSymbol(int32_t symbol, SymbolRecord& record) = 0;
  virtual int32_t S_SaveSymbol(int32_t symbol) = 0;
  virtual int32_t S_SymbolPadStackMap(int32_t symbol) = 0;  // map of the padstacks a package uses
  // Creates an empty symbol under `number` (a reserved number) with the name.
  virtual int32_t S_CreateSymbol(int32_t number, const std::string& name) = 0;
  // Adds the padstack's shapes to a symbol made by S_CreateSymbol.
  virtual int32_t S_MakePadStack(int32_t symbol, int32_t padstack) = 0;

  // --- drawing (kovexplr/Drawing.h)
  // The design's layer table (at most kMaxLayers entries); returns the count.
  virtual int32_t DB_GetLayerTable(LayerTable& table) = 0;
  // Applies a layer table (entries matched by layer number); > 0 on success.
  virtual int32_t DB_SetLayerTable(const LayerTable& table) = 0;
  // Places the object's origin (logical units) and rotation for the next drawing and frames.
  virtual int32_t S_SetCompLocation(int32_t symbol, int32_t x, int32_t y, int32_t rotation) = 0;
  // Places a package's pads with their padstacks' shapes as the design holds
  // them now; returns the number of pads placed (0 for other objects).
  virtual int32_t S_SetPadLocation(int32_t symbol) = 0;
  // Frames of the placed object: its graphic items; its entries (pins with
  // their lengths, placed pads with their shapes). > 0 when the frame is not empty.
  virtual int32_t S_FrameSymbolItems(int32_t symbol, Frame& frame) = 0;
  virtual int32_t S_FrameSymbolEntries(int32_t symbol, Frame& frame) = 0;
  // A drawing context over a surface the caller keeps alive until G_DeleteDC; > 0.
  virtual int32_t G_GetDC(DrawSurface* surface) = 0;
  virtual int32_t G_DeleteDC(int32_t dc) = 0;
  // Starts a picture of width x height pixels showing `scale` pixels per
  // logical unit around (centreX, centreY); the background is the context's.
  virtual int32_t G_OpenDC(int32_t dc, int32_t width, int32_t height, double centreX, double centreY,
                           double scale) = 0;
  virtual int32_t G_CloseDC(int32_t dc) = 0;
  // Pixels of the last picture to logical units, in place; y comes out
  // negated (growing downwards, as on the screen).
  virtual int32_t G_DPtoLP(int32_t dc, int32_t& x, int32_t& y) = 0;
  // The context's background colour number for the next pictures.
  virtual int32_t G_ChangeBackgroundColor(int32_t dc, int32_t colour) = 0;
  // Draws the placed object into the open picture with the drawing flags
  // (kDrawPadFrames, kDrawNotTrueSize) and the design's layer table.
  virtual int32_t S_DrawSymbol(int32_t dc, int32_t symbol, int32_t flags) = 0;

  // --- usage searches: > 0 when a component uses the named object
  virtual int32_t C_SearchDevice(const std::string& element) = 0;  // current sheet
  virtual int32_t C_SearchSymbol(const std::string& symbol) = 0;   // current sheet
  virtual int32_t L_SearchDevice(const std::string& element) = 0;
  virtual int32_t L_SearchSymbol(const std::string& package) = 0;

  // --- help: shows a topic of a help file for a window; > 0 when it was shown
  virtual int32_t H_DispTopic(int32_t window, const std::string& helpFile, int32_t topic) = 0;
};

}  // namespace kov::kernel
