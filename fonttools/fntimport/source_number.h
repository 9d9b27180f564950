#pragma once
// Numbers as the text formats of stroke fonts write them: an optional sign, digits with an optional
// fraction (".5" and "7." included), an optional exponent ("e-06").

namespace fntimport {

// Reads a number at `p` (before `end`) into `value` and moves `p` past it. False, with `p` where
// the number stopped making sense, when there is none.
bool ParseSourceNumber(const char*& p, const char* end, double& value);

}  // namespace fntimport
