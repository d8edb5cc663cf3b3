/*
 * Turns UTF-16 text from the system into UTF-8, and turns a Win32 error code into the system's own
 * message, which windowsError joins to a caller's context.
 */
#include "platform/text_windows.h"

#include "base/text.h"

namespace platform {

std::string WideToUtf8(std::wstring_view text) {
  if (text.empty()) return {};
  // The first call passes no buffer and only measures; the second writes exactly that many bytes
  // into a string sized to match.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring();
  LocalFree(buffer);
  // Strips the trailing line break, spaces and period the system adds, so the message reads
  // cleanly after a colon.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.'))
    text.pop_back();
  // With no system text the caller still gets the code, as "Windows error N".
  if (text.empty()) return base::Sprintf("Windows error %lu", static_cast<unsigned long>(code));
  return WideToUtf8(text);
}

base::Error windowsError(const std::string& context, DWORD code) {
  return base::Error{context + ": " + SystemMessage(code)};
}

}  // namespace platform
