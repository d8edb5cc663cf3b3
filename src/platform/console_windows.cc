// Standard streams of the Windows console program.
//
// The C runtime (msvcrt) hands a small fwrite on an unbuffered stream to the
// system one byte at a time: a UTF-8 character is then split over several
// writes, which a console shows as replacement characters, and a log entry
// costs a system call per byte. So both streams get a buffer, and everything
// the program writes is flushed right after it is written (the logger and
// main do), which empties the buffer in one write: output is still never held
// back, and each piece arrives whole.
//
// Output is written in binary mode: the C runtime's text mode would turn
// every "\n" into "\r\n", so output captured in a file or a pipe would differ
// from the bytes the program means. The console shows a bare "\n" as a new
// line, and current Windows tools read either line end.
//
// The program's texts are UTF-8 (durations below a millisecond are written
// with the micro sign, and texts from the wire are passed through). A console
// shows bytes in its output code page, usually an OEM one such as 437 or 850,
// so when the output goes to a console the code page is UTF-8 for the run.
// The code page belongs to the console, not to the process, and would outlive
// the program; it is set back when the process exits, from a TLS callback,
// which Windows runs on every way out, std::_Exit included.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/console.h"

namespace platform {
namespace {

UINT saved_output_code_page = 0;  // 0: nothing to restore

bool isConsole(DWORD std_handle) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(std_handle), &mode) != 0;
}

void NTAPI restoreConsole(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_PROCESS_DETACH && saved_output_code_page != 0)
    SetConsoleOutputCP(saved_output_code_page);
}

}  // namespace

void InitConsole() {
  constexpr size_t kBufferSize = 64 * 1024;  // larger than any trace entry
  (void)std::setvbuf(stdout, nullptr, _IOFBF, kBufferSize);
  (void)std::setvbuf(stderr, nullptr, _IOFBF, kBufferSize);
  (void)_setmode(_fileno(stdout), _O_BINARY);
  (void)_setmode(_fileno(stderr), _O_BINARY);
  if (!isConsole(STD_OUTPUT_HANDLE) && !isConsole(STD_ERROR_HANDLE)) return;
  const UINT current = GetConsoleOutputCP();
  if (current != 0 && current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
    saved_output_code_page = current;
}

}  // namespace platform

// The loader calls the callbacks listed in the image's TLS directory; the
// MinGW runtime collects every pointer placed in a .CRT$XL? section into it.
extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK pdscout_restore_console = platform::restoreConsole;
