// Writes the allow-lists (confine_rules_linux.cc) as C++ source for
// confine_linux.cc, which loads them with no library at run time:
//
//   confine_filter_gen OUTPUT
//
// OUTPUT defines, for the probe (kProbe...) and the capture reader
// (kCaptureReader...), the BPF program (...Filter), the indexes of its
// instructions that hold kConfinePidPlaceholder (...PidSlots) and those that
// hold kConfineInputPlaceholder (...InputSlots; none in the probe's). Exits 1
// when a list cannot be built or lacks a placeholder it needs.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/confine_rules_linux.h"

namespace {

// The indexes of the instructions of `program` whose constant is `value`.
std::vector<size_t> slotsOf(const std::vector<sock_filter>& program, uint32_t value) {
  std::vector<size_t> slots;
  for (size_t i = 0; i < program.size(); ++i)
    if (program[i].k == value) slots.push_back(i);
  return slots;
}

void writeSlots(std::FILE* out, const std::string& name, const std::vector<size_t>& slots) {
  // An array cannot be empty: SIZE_MAX, past any program's end, stands for
  // "no slot" and is skipped.
  std::fprintf(out, "constexpr size_t %s[] = {", name.c_str());
  if (slots.empty()) std::fprintf(out, "SIZE_MAX");
  for (size_t i = 0; i < slots.size(); ++i) std::fprintf(out, "%s%zu", i ? ", " : "", slots[i]);
  std::fprintf(out, "};\n");
}

// Writes one list's program and slots; false when it lacks a placeholder.
bool writeList(std::FILE* out, const char* name, platform::AllowList list, bool reads_input) {
  const std::vector<sock_filter> program = platform::BuildConfineFilter(list);
  if (program.empty()) {
    std::fprintf(stderr, "confine_filter_gen: libseccomp could not build the %s list\n", name);
    return false;
  }
  const auto pid = slotsOf(program, platform::kConfinePidPlaceholder);
  const auto input = slotsOf(program, platform::kConfineInputPlaceholder);
  if (pid.empty() || input.empty() == reads_input) {
    std::fprintf(stderr, "confine_filter_gen: the %s list's placeholders are not as expected\n",
                 name);
    return false;
  }
  std::fprintf(out, "constexpr sock_filter k%sFilter[] = {\n", name);
  for (const sock_filter& f : program)
    std::fprintf(out, "    {0x%04x, %u, %u, 0x%08" PRIx32 "},\n", f.code, f.jt, f.jf, f.k);
  std::fprintf(out, "};\n");
  writeSlots(out, std::string("k") + name + "PidSlots", pid);
  writeSlots(out, std::string("k") + name + "InputSlots", input);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: confine_filter_gen OUTPUT\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by confine_filter_gen from confine_rules_linux.cc; not to be edited.\n");
  const bool ok = writeList(out, "Probe", platform::AllowList::kProbe, false) &&
                  writeList(out, "CaptureReader", platform::AllowList::kCaptureReader, true);
  if (std::fclose(out) != 0 || !ok) {
    (void)std::remove(argv[1]);
    return 1;
  }
  return 0;
}
