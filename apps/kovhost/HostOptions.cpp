/*
 * Turns kovhost's command line into HostOptions and supplies the usage text. Each argument is
 * matched exactly; the three flags that take a value consume the argument after them, and the
 * first bad argument ends parsing with a message.
 */
#include "HostOptions.h"

namespace kovhost {

std::string hostUsage() {
  return "usage: kovhost [--workspace DIR] [--design FILE | --no-design] [--script FILE]\n"
         "  --workspace DIR  a workspace made by 'kovlib sample' (suite.ini, LIB, design.json);\n"
         "                   without it the sample workspace beside the program is made and used\n"
         "  --design FILE    the design to open (default: design.json of the workspace)\n"
         "  --no-design      open no design\n"
         "  --script FILE    replay the actions of FILE without a person and print the results\n";
}

std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args, std::string* error) {
  HostOptions options;
  // Every failure goes through here: *error is written only when the caller gave a place for it,
  // and the result is always empty.
  auto fail = [&](const std::string& why) -> std::optional<HostOptions> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      // The pre-increment makes the outer loop skip the consumed value, so "--design --no-design"
      // takes "--no-design" as the file name.
      into = args[++i];
      return true;
    };
    // Help only sets a flag and parsing goes on, so a later bad argument still fails.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--no-design") {
      options.noDesign = true;
    } else if (arg == "--workspace") {
      if (!value(options.workspace)) return fail("--workspace needs a folder");
    } else if (arg == "--design") {
      if (!value(options.design)) return fail("--design needs a file");
    } else if (arg == "--script") {
      if (!value(options.script)) return fail("--script needs a file");
    } else {
      return fail("unknown argument: " + arg);
    }
  }
  // Checked after the loop, so the two flags clash in either order.
  if (options.noDesign && !options.design.empty()) return fail("--design and --no-design exclude each other");
  return options;
}

}  // namespace kovhost
