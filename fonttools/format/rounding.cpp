#include "fonttools/format/rounding.h"

#include <cmath>

namespace chr {

double RoundHalfEven(double value) {
  // std::rint rounds in the current rounding mode; no program here ever leaves the default,
  // round-to-nearest with ties to even, which is exactly the rule.
  return std::rint(value);
}

}  // namespace chr
