// Small text helpers shared by every text form: a printf-checked formatter
// and the value texts that options print (byte lists, hex, hardware addresses,
// comma and bracketed lists, quoted text, durations).
//
// Texts taken off the wire may hold NUL bytes: append them as std::string,
// never pass them to Sprintf's %s.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace base {

// A span of time: a signed 64-bit count of nanoseconds.
using Duration = std::chrono::nanoseconds;

inline Duration Seconds(int64_t s) { return std::chrono::seconds(s); }

// Format strings are checked against the C library's printf dialect. MinGW
// calls its C99 printf "gnu_printf" (there plain "printf" means the older
// Microsoft dialect, which lacks %zu and %lld); CMake sets the name for it.
#ifndef PDSCOUT_PRINTF
#define PDSCOUT_PRINTF printf
#endif

[[gnu::format(PDSCOUT_PRINTF, 1, 2)]] std::string Sprintf(const char* format, ...);

// Appends v in decimal: the digits of std::to_string without a string of
// their own.
void AppendDecimal(std::string& out, uint64_t v);

// "[" items joined by single spaces "]"; no items give "[]".
std::string BracketedList(std::span<const std::string> items);
// Bracketed list of the bytes in decimal: [1 2 3].
std::string ByteListText(ByteView bytes);
void AppendByteListText(std::string& out, ByteView bytes);
// "0x" and two lowercase hex digits per byte; empty bytes give "".
std::string HexByteText(ByteView bytes);
void AppendHexByteText(std::string& out, ByteView bytes);
// Two lowercase hex digits per byte and no prefix; empty bytes give "".
void AppendHexDigits(std::string& out, ByteView bytes);
// Two lowercase hex digits per byte joined by ":"; empty bytes give "".
std::string HwAddrText(ByteView bytes);
void AppendHwAddrText(std::string& out, ByteView bytes);
// Texts joined by ", "; no texts give "".
std::string CommaList(std::span<const std::string> items);
// Double-quoted with backslash escapes for quotes, backslashes and
// non-printable characters (the %q verb).
std::string Quote(std::string_view text);

// The one text form of a span of time: 0s, 10ms, 1.5s, 1m30s, 1h0m0s,
// 1193046h28m15s; negative spans start with "-". Units below a second keep
// their fraction (µs written as the UTF-8 micro sign).
std::string DurationText(Duration d);
void AppendDurationText(std::string& out, Duration d);

}  // namespace base
