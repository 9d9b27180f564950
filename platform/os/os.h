#pragma once
// What the platform layers share (the DOS services, the desktop services, the framework runtime):
// this process's executable and arguments as the system knows them, and ASCII text compared without
// regard to letter case. Paths and arguments come in the system's own form (wide on Windows); each
// layer above turns them into its own text (the DOS layer's code page, the desktop's UTF-8).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace os {

using NativeString = std::filesystem::path::string_type;

// The full path of this process's executable; empty when the system cannot say.
NativeString ExecutablePath();
// Its folder, ending with a separator; the current folder ("./", ".\") when the system cannot say.
NativeString ExecutableFolder();
// The arguments this process was started with, without the program.
std::vector<NativeString> ProcessArguments();

// `c` in lower case when it is an ASCII capital letter; any other byte as it is.
char AsciiLower(char c);
std::string AsciiLower(std::string text);
// Whether `a` and `b` are the same text when ASCII letters are compared without regard to case.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace os
