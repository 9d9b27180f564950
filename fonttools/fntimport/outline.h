#pragma once
// A glyph as every reader hands it to the converter: strokes of points in the source's own units,
// x to the right and y upward, the glyph's origin at (0, 0) on the baseline. Curves and arcs are
// already drawn as straight strokes, within a tolerance the converter gives from its scale.

#include <cstddef>
#include <string>
#include <vector>

namespace fntimport {

// More points than any glyph that fits a record can have drawn from: a glyph that reaches it is
// left out rather than held in memory whole.
inline constexpr std::size_t kMostPoints = 1 << 20;

struct GlyphPoint {
  double x = 0;
  double y = 0;
  bool startsStroke = false;  // the pen goes here lifted
};

struct Glyph {
  std::string name;  // for messages: the Hershey glyph number, or "U+00C4"
  int line = 0;      // where its source starts, from 1
  std::vector<GlyphPoint> points;
  double advance = 0;       // source units
  bool wholeUnits = false;  // every coordinate is a whole number (a Hershey glyph's are)
};

// Builds the strokes of a glyph, drawing arcs and cubic curves as straight strokes that stay within
// `tolerance` (source units) of the true curve.
class StrokeBuilder {
 public:
  StrokeBuilder(std::vector<GlyphPoint>& points, double tolerance) : points_(points), tolerance_(tolerance) {}

  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  // An arc from the pen to (x, y) whose bulge is tan(angle / 4), positive counter-clockwise; a
  // bulge of 0 is a line.
  void ArcTo(double x, double y, double bulge);
  void CubicTo(double x1, double y1, double x2, double y2, double x, double y);

  double x() const { return x_; }
  double y() const { return y_; }
  // The largest x the curves and lines reach, exactly (an arc's rightmost point included), or 0
  // when nothing was drawn. An advance measured from the drawing uses it.
  double right() const { return right_; }
  bool drawn() const { return drawn_; }
  // True when the strokes reached kMostPoints points: what came after was not kept.
  bool overflowed() const { return overflowed_; }

 private:
  void Reach(double x);
  bool Add(double x, double y, bool startsStroke);
  std::vector<GlyphPoint>& points_;
  double tolerance_;
  double x_ = 0, y_ = 0;
  double right_ = 0;
  bool drawn_ = false;
  bool overflowed_ = false;
};

}  // namespace fntimport
