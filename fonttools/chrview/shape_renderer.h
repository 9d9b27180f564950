#pragma once
// Draws the pen commands of a character as SVG path data, in shape units with y upward (the SVG
// coordinates are y downward, so y is written negated).
//
// Choices the format leaves to a renderer:
// - the pen is down at the start of a shape;
// - a subshape whose code is not in the font is skipped (and reported); subshapes nest at most
//   kMaxSubshapeDepth deep;
// - undefined commands 12 to 15 are skipped (and reported);
// - arcs are drawn with their own radius, as their effect on the advance is computed: the scale
//   factor applies to vectors and displacements only;
// - an octant arc of 0 octants is a full circle;
// - a character stops after kMaxCommandBytes bytes of pen commands, a subshape's bytes counted each
//   time it is drawn (and reported): nested subshapes can multiply a few kilobytes of font into
//   billions of strokes, while a real character, subshapes and all, stays far below the cap (it is
//   more than the largest record, 65535 bytes, so a character that draws no subshape is never
//   cut).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fonttools/format/chr_format.h"

namespace chrview {

inline constexpr int kMaxSubshapeDepth = 8;
inline constexpr std::size_t kMaxCommandBytes = 100'000;

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// Something in a shape that could not be drawn as written.
struct Problem {
  std::uint8_t code;  // the character being drawn
  std::string what;
};

class ShapeRenderer {
 public:
  // The record a subshape code refers to, or null when the font has none to draw. The renderer
  // holds it while it draws it.
  using Lookup = std::function<std::shared_ptr<const chr::CharRecord>(std::uint8_t code)>;
  explicit ShapeRenderer(Lookup lookup);
  // Draws arcs as straight lines that stay within `tolerance` shape units of the arc, for a reader
  // that takes lines only; 0 (the default) draws them as SVG arcs. Each line after an arc's first
  // counts against kMaxCommandBytes as a byte of pen commands would.
  void SetArcTolerance(double tolerance) { arcTolerance_ = tolerance; }

  // Draws `record` with its origin at `origin` and appends its path data to `path` (from its first
  // "M", whatever `path` holds before; nothing when nothing is drawn). Returns where
  // the pen ends. Problems are appended to `problems`, each once; whatever can be drawn is drawn.
  // The work and the path data are bounded by kMaxCommandBytes, whatever the font holds.
  Point Render(const chr::CharRecord& record, Point origin, std::string& path, std::vector<Problem>& problems);

 private:
  struct State;
  void Run(const std::vector<std::uint8_t>& bytes, State& state, int depth);
  void DrawTo(State& state, Point to);
  void Arc(State& state, double radius, double startAngle, double endAngle, bool clockwise, bool fullCircle);

  Lookup lookup_;
  double arcTolerance_ = 0;
};

// Appends a coordinate as SVG wants it: at most three decimals, no trailing zeros, no "-0".
void AppendNumber(std::string& out, double value);

}  // namespace chrview
