#include "fonttools/format/rounding.h"

#include <cmath>

namespace chr {

double RoundHalfEven(double value) {
  // Not std::nearbyint: that follows the process's current rounding mode.
  if (!std::isfinite(value)) return value;
  double floor = std::floor(value);
  double diff = value - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1.0;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

}  // namespace chr
