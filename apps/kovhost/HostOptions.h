#pragma once
// The command line of kovhost.
#include <optional>
#include <string>
#include <vector>

namespace kovhost {

struct HostOptions {
  std::string workspace;  // "" : the sample workspace beside the program
  std::string design;     // "" : design.json of the workspace
  bool noDesign = false;
  std::string script;  // "" : interactive
  bool help = false;
};

// Parses the arguments after the program name; a message in *error when they
// are wrong.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args, std::string* error);
std::string hostUsage();

}  // namespace kovhost
