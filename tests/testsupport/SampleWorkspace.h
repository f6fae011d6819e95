#pragma once
// A sample workspace written by the built kovlib.
#include <filesystem>
#include <string>
#include <vector>

namespace kov::test {

// Runs `kovlib sample DIR extraArgs...` from the build's bin folder, without a
// shell so that any path is one argument. True when kovlib exits with 0;
// `output` receives what it wrote to stdout and stderr.
bool WriteSampleWorkspace(const std::filesystem::path& dir, const std::vector<std::string>& extraArgs = {},
                          std::string* output = nullptr);

}  // namespace kov::test
