#pragma once
// Text for the Windows API. The DOS tools work in bytes of the system's code page, as they did
// under DOS: their arguments, environment and settings files arrive that way. File names go to
// the wide Windows functions converted from that code page.

#include <string>
#include <string_view>

namespace dos {

std::wstring WideFromAnsi(std::string_view text);
std::string AnsiFromWide(std::wstring_view text);

}  // namespace dos
