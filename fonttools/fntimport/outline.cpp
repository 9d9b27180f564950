#include "fonttools/fntimport/outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fntimport {

namespace {
// No curve is cut into more pieces than this, whatever its size against the tolerance.
constexpr int kMostPieces = 4096;
}  // namespace

void StrokeBuilder::Reach(double x) {
  right_ = drawn_ ? std::max(right_, x) : x;
  drawn_ = true;
}

bool StrokeBuilder::Add(double x, double y, bool startsStroke) {
  if (points_.size() >= kMostPoints) {
    overflowed_ = true;
    return false;
  }
  points_.push_back({x, y, startsStroke});
  return true;
}

void StrokeBuilder::MoveTo(double x, double y) {
  Add(x, y, true);
  x_ = x;
  y_ = y;
}

void StrokeBuilder::LineTo(double x, double y) {
  Reach(x_);
  Reach(x);
  Add(x, y, false);
  x_ = x;
  y_ = y;
}

void StrokeBuilder::ArcTo(double x, double y, double bulge) {
  const double chordX = x - x_, chordY = y - y_;
  const double chord = std::hypot(chordX, chordY);
  if (bulge == 0 || chord == 0 || !std::isfinite(bulge)) return LineTo(x, y);
  // The arc turns through 4 atan(bulge); its centre lies on the chord's perpendicular bisector.
  const double sweep = 4 * std::atan(bulge);
  const double radius = chord * (1 + bulge * bulge) / (4 * std::abs(bulge));
  if (!std::isfinite(radius)) return LineTo(x, y);               // a bulge so great that the arc is out of reach
  const double toCentre = radius - std::abs(bulge) * chord / 2;  // from the chord's middle (may be negative)
  const double side = bulge > 0 ? 1 : -1;
  const double centreX = (x_ + x) / 2 - side * toCentre * chordY / chord;
  const double centreY = (y_ + y) / 2 + side * toCentre * chordX / chord;
  const double start = std::atan2(y_ - centreY, x_ - centreX);

  // A chord of angle a lies radius (1 - cos(a / 2)) from the arc at most.
  int pieces = 1;
  if (radius > tolerance_) {
    const double step = 2 * std::acos(1 - tolerance_ / radius);
    pieces = static_cast<int>(std::clamp(std::ceil(std::abs(sweep) / step), 1.0, double(kMostPieces)));
  }
  // The rightmost point: angle 0 (or a whole turn) on the way.
  Reach(x_);
  Reach(x);
  const double from = sweep > 0 ? start : start + sweep, to = sweep > 0 ? start + sweep : start;
  const double twoPi = 2 * std::numbers::pi;
  if (std::ceil(from / twoPi) * twoPi <= to) Reach(centreX + radius);

  for (int i = 1; i < pieces; ++i) {
    const double a = start + sweep * i / pieces;
    if (!Add(centreX + radius * std::cos(a), centreY + radius * std::sin(a), false)) break;
  }
  Add(x, y, false);
  x_ = x;
  y_ = y;
}

void StrokeBuilder::CubicTo(double x1, double y1, double x2, double y2, double x, double y) {
  // n equal steps of t lie within (3/4) M / n^2 of the curve, M the larger second difference of
  // the control points.
  const double m =
      std::max(std::hypot(x_ - 2 * x1 + x2, y_ - 2 * y1 + y2), std::hypot(x1 - 2 * x2 + x, y1 - 2 * y2 + y));
  const int pieces =
      static_cast<int>(std::clamp(std::ceil(std::sqrt(0.75 * m / tolerance_)), 1.0, double(kMostPieces)));
  const double x0 = x_, y0 = y_;
  Reach(x0);
  for (int i = 1; i <= pieces; ++i) {
    const double t = static_cast<double>(i) / pieces, u = 1 - t;
    const double px = i == pieces ? x : u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x;
    const double py = i == pieces ? y : u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y;
    Reach(px);
    if (!Add(px, py, false)) break;
  }
  x_ = x;
  y_ = y;
}

}  // namespace fntimport
