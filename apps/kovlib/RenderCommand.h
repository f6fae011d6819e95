#pragma once
// kovlib render: one library object drawn as the preview draws it, into a PNG
// file. An element shows its first symbol on top and its package below, as
// the preview's two panes do.
#include <iosfwd>
#include <string>

namespace kovlib {

struct RenderOptions {
  std::string workspace;
  std::string library;  // a library file of the workspace's library folder
  std::string name;     // the object
  std::string out;      // the PNG file
  std::string size = "800x600";
};

// Needs no display: the picture is painted offscreen. The program's name goes
// to Qt's GUI application, which the fonts of the drawing need.
int runRender(const RenderOptions& options, const char* program, std::ostream& out, std::ostream& err);

}  // namespace kovlib
