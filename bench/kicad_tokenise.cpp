// The floor of a KiCad import: every .kicad_sym file and every .kicad_mod file
// of the folders given read whole with read() and cut into tokens (lists,
// atoms, strings with their escapes), nothing kept. bench/kicad-import.sh runs
// it beside `kovlib import-kicad` on the same folders.
//   kicad_tokenise FOLDER...   prints files, bytes, tokens and the largest file
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Totals {
  std::size_t files = 0, bytes = 0, tokens = 0, largest = 0;
};

bool tokenise(const fs::path& file, std::vector<char>& buffer, Totals& t) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return ::close(fd), false;
  buffer.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  const char* p = buffer.data();
  const char* end = p + got;
  std::size_t tokens = 0;
  while (p < end) {
    const char c = *p;
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      ++p;
    } else if (c == '(' || c == ')') {
      ++tokens, ++p;
    } else if (c == '"') {
      for (++p; p < end && *p != '"'; ++p)
        if (*p == '\\') ++p;
      ++p, ++tokens;
    } else {
      while (p < end && *p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != '(' && *p != ')' && *p != '"') ++p;
      ++tokens;
    }
  }
  ++t.files;
  t.bytes += got;
  t.tokens += tokens;
  if (got > t.largest) t.largest = got;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Totals t;
  std::vector<char> buffer;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(argv[i], ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      const std::string ext = p.extension().string();
      if ((ext == ".kicad_sym" || ext == ".kicad_mod") && it->is_regular_file() && !tokenise(p, buffer, t)) {
        std::fprintf(stderr, "kicad_tokenise: cannot read %s\n", p.c_str());
        return 1;
      }
    }
    if (ec) {
      std::fprintf(stderr, "kicad_tokenise: cannot read %s\n", argv[i]);
      return 1;
    }
  }
  std::printf("%zu files, %zu bytes, %zu tokens, largest file %zu bytes\n", t.files, t.bytes, t.tokens, t.largest);
  return 0;
}
