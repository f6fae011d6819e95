// INI files: the input is a profile file, a NUL, then "section\nkey\nvalue".
// A write that reports success reads back as written and leaves every other
// key of the file as it read before.
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "FuzzCheck.h"
#include "support/PrivateProfile.h"

namespace {

using kov::support::PrivateProfile;

// Every key the file shows, by folded section and key.
std::map<std::pair<std::string, std::string>, std::string> everyKey(const PrivateProfile& profile) {
  // Only ASCII A to Z are lowered, by adding 32 ('A' 65 becomes 'a' 97); every other byte passes
  // unchanged, so names that differ only in ASCII case fold to the same map key.
  auto fold = [](std::string text) {
    for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    return text;
  };
  std::map<std::pair<std::string, std::string>, std::string> keys;
  const PrivateProfile::Snapshot snapshot = profile.snapshot();
  for (const std::string& section : snapshot.sections()) {
    for (const std::string& key : snapshot.keys(section)) {
      keys.emplace(std::make_pair(fold(section), fold(key)), snapshot.find(section, key).value_or("<none>"));
    }
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Without a NUL, nul is npos: the whole input becomes the file, and section, key and value are
  // all empty.
  const std::size_t nul = input.find('\0');
  const std::string_view file = input.substr(0, nul);
  std::string_view rest = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  // Takes the text up to the next '\n' and moves rest past it; after the last line rest is empty.
  // So "s\nk" gives "s", then "k", then "".
  auto nextLine = [&rest]() {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return std::string(line);
  };
  const std::string section = nextLine();
  const std::string key = nextLine();
  // The value is whatever is left, newlines included.
  const std::string value(rest);

  const auto path = kov::fuzz::scratchFolder() / "suite.ini";
  {
    // The inner scope closes the stream, so the file is complete before PrivateProfile reads it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file;
  }
  PrivateProfile profile(path);
  auto before = everyKey(profile);
  // Only a write that reports success is checked; a refused write ends the run.
  if (!profile.write(section, key, value)) return 0;

  KOV_FUZZ_CHECK(profile.find(section, key) == std::optional<std::string>(value));
  auto after = everyKey(profile);
  // Drops the written key from both maps with the profile's own case rule. erase returns the
  // following element, so the loop never skips an entry.
  for (auto* keys : {&before, &after}) {
    for (auto it = keys->begin(); it != keys->end();) {
      it = PrivateProfile::equalNoCase(it->first.first, section) && PrivateProfile::equalNoCase(it->first.second, key)
               ? keys->erase(it)
               : std::next(it);
    }
  }
  KOV_FUZZ_CHECK(before == after);
  return 0;
}
