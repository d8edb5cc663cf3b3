// Standard output and the diagnostic stream.
#pragma once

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

}  // namespace platform
