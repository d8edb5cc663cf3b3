// Text helpers shared by the Windows platform files: UTF-16 to UTF-8 and the
// system's own wording of an error code. Included only by *_windows.cc.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/result.h"

namespace platform {

// UTF-8 of a UTF-16 text; unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// The system's message for a Win32 or Winsock error code, in the user's
// language, without the trailing period and line break; "Windows error N"
// when the system has no message for it (Wine lacks most Winsock ones).
std::string SystemMessage(DWORD code);

// Error{"<context>: <system message>"}.
base::Error windowsError(const std::string& context, DWORD code);

}  // namespace platform
