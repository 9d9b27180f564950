#pragma once
// Text crossing between C++ (UTF-8 bytes, any of them, NUL included) and JavaScriptCore's GLib API,
// which reads and writes UTF-8 but turns malformed input into an empty string and stops its output
// at the first unpaired surrogate. Strings therefore go in repaired and come out as JSON text.

#include <string>
#include <string_view>

namespace cefrt {

// `text` with every malformed UTF-8 sequence (stray or missing continuation bytes, overlong forms,
// encoded surrogates, code points past U+10FFFF) replaced by U+FFFD, one per maximal ill-formed
// part, as browsers decode. NUL bytes are kept. Well-formed text comes back unchanged.
std::string RepairUtf8(std::string_view text);
bool IsWellFormedUtf8(std::string_view text);

// Decodes one JSON string literal (as JSON.stringify writes it) at the start of `json` into UTF-8;
// an escaped unpaired surrogate becomes U+FFFD. `used` gets the length of the literal. False when
// `json` does not start with a well-formed literal.
bool DecodeJsonString(std::string_view json, std::string& out, size_t* used = nullptr);

}  // namespace cefrt
