#pragma once
// The data of an OLE drag or of a drop: one text per format number (the
// platform's text format, the explorer's private transfer formats), plus the
// drop effects. A view maps each format number to a MIME type of its own.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kov::controls {

inline constexpr int kDropEffectNone = 0;
inline constexpr int kDropEffectCopy = 1;
inline constexpr int kDropEffectMove = 2;

// Format number of plain text.
inline constexpr int kTextFormat = 1;

class DragData {
 public:
  bool hasFormat(int format) const { return data_.count(format) != 0; }
  // The text of a format, "" when the data does not offer it.
  std::string data(int format) const;
  void setData(int format, std::string text) { data_[format] = std::move(text); }
  void clear() { data_.clear(); }
  bool empty() const { return data_.empty(); }
  std::vector<int> formats() const;

 private:
  std::map<int, std::string> data_;
};

// One OLE drag-over or drop event. The handler sets `effect`.
struct DragEvent {
  const DragData* data = nullptr;
  int effect = kDropEffectNone;
  int button = 0;
  int shift = 0;
  double x = 0;  // twips, relative to the control
  double y = 0;
  int state = 0;  // 0 entering, 1 leaving, 2 over
};

}  // namespace kov::controls
