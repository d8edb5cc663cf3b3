// Writes the allow-list (confine_rules_linux.cc) as C++ source for
// confine_linux.cc, which loads it with no library at run time:
//
//   confine_filter_gen OUTPUT
//
// OUTPUT defines kConfineFilter, the BPF program, and kConfinePidSlots, the
// indexes of its instructions that hold kConfinePidPlaceholder. Exits 1 when
// the list cannot be built or holds no placeholder.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "platform/confine_rules_linux.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: confine_filter_gen OUTPUT\n");
    return 2;
  }
  const std::vector<sock_filter> program = platform::BuildConfineFilter();
  if (program.empty()) {
    std::fprintf(stderr, "confine_filter_gen: libseccomp could not build the allow-list\n");
    return 1;
  }
  std::vector<size_t> slots;
  for (size_t i = 0; i < program.size(); ++i)
    if (program[i].k == platform::kConfinePidPlaceholder) slots.push_back(i);
  if (slots.empty()) {
    std::fprintf(stderr, "confine_filter_gen: the process ID placeholder is missing\n");
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by confine_filter_gen from confine_rules_linux.cc; not to be edited.\n");
  std::fprintf(out, "constexpr sock_filter kConfineFilter[] = {\n");
  for (const sock_filter& f : program)
    std::fprintf(out, "    {0x%04x, %u, %u, 0x%08" PRIx32 "},\n", f.code, f.jt, f.jf, f.k);
  std::fprintf(out, "};\nconstexpr size_t kConfinePidSlots[] = {");
  for (size_t i = 0; i < slots.size(); ++i) std::fprintf(out, "%s%zu", i ? ", " : "", slots[i]);
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
