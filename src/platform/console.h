// Standard output and the diagnostic stream.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform {

// Readies stdout and stderr before the first output, so that a piece of
// output written with one fwrite and then flushed reaches its stream whole
// and at once, and the two streams interleave in program order. Linux:
// stdout unbuffered. Windows: binary mode ("\n" stays one byte, as on every
// other system), a buffer that the flush empties in one write (the C runtime
// writes an unbuffered stream byte by byte, splitting UTF-8 sequences), and
// on a console the UTF-8 output code page for the run, so UTF-8 text such as
// the micro sign of durations shows as written.
void InitConsole();

// Writes `text` to `out` with one fwrite and flushes it. A write that fails
// (a closed pipe, a full disk) loses the text and nothing more.
void WriteWhole(std::FILE* out, std::string_view text);

// Flushes both streams and ends the process at once with `status`. No static
// destructor runs, so nothing is pulled from under a detached thread that
// still sits in a read.
[[noreturn]] void ExitNow(int status);

}  // namespace platform
