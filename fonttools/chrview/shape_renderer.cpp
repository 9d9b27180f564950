#include "fonttools/chrview/shape_renderer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

#include "fonttools/format/pen_commands.h"

namespace chrview {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
}

char* PutMillis(char* p, std::int64_t m);

void AppendNumber(std::string& out, double value) {
  // Up to about 2^53 thousandths a double holds every thousandth exactly: the number is written
  // from its rounded thousandths as an integer, which is much quicker than formatting a double.
  if (std::fabs(value) < 1e12) {
    char buf[24];
    out.append(buf, PutMillis(buf, std::llround(value * 1000.0)));
    return;
  }
  double rounded = std::round(value * 1000.0) / 1000.0;
  char buf[400];  // the largest double has 309 digits
  auto end = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 3).ptr;
  while (end > buf && end[-1] == '0') --end;
  if (end > buf && end[-1] == '.') --end;
  out.append(buf, end);
}

// Writes thousandths as a number: at most three decimals, no trailing zeros. `p` must have room
// for 24 characters.
char* PutMillis(char* p, std::int64_t m) {
  if (m < 0) {
    *p++ = '-';
    m = -m;
  }
  p = std::to_chars(p, p + 20, m / 1000).ptr;
  if (int frac = static_cast<int>(m % 1000); frac != 0) {
    *p++ = '.';
    *p++ = static_cast<char>('0' + frac / 100);
    if (frac % 100 != 0) *p++ = static_cast<char>('0' + frac / 10 % 10);
    if (frac % 10 != 0) *p++ = static_cast<char>('0' + frac % 10);
  }
  return p;
}

// Writes path data compactly: each piece of line starts with an absolute "M", then relative "l"
// pairs (the letter once, as SVG allows). Deltas are taken between points rounded to thousandths,
// so rounding never adds up along a path. The string is written in place past its end and cut to
// what was written when the writer goes.
class PathWriter {
 public:
  explicit PathWriter(std::string& out) : out_(out), start_(out.size()), used_(out.size()) {}
  ~PathWriter() { out_.resize(used_); }
  PathWriter(const PathWriter&) = delete;
  PathWriter& operator=(const PathWriter&) = delete;

  bool At(Point p) const {
    if (!open_) return false;
    if (p.x == xd_ && p.y == yd_) return true;  // where the last piece ended, exactly
    return Millis(p.x) == x_ && Millis(p.y) == y_;
  }
  // Vector bytes at scale 1 drawn on from where the path stands, from `p` (a vector byte) up to
  // `limit` or the first byte that is not a vector; returns where it stopped, and `pen` moves with
  // them. Their text and exact moves come from a table made once: most of a font is such runs.
  const std::uint8_t* VectorRun(Point& pen, const std::uint8_t* p, const std::uint8_t* limit) {
    struct Entry {
      std::int64_t dx, dy;
      double fx, fy;  // dx and dy in units (halves, so exact)
      char text[24];  // " dx dy"
      std::size_t size;
    };
    static const std::array<Entry, 256> kTable = [] {
      std::array<Entry, 256> table{};
      for (int b = 0x10; b < 0x100; ++b) {
        const double len = chr::VectorLength(static_cast<std::uint8_t>(b));
        const int d = chr::VectorDirection(static_cast<std::uint8_t>(b));
        Entry& e = table[static_cast<std::size_t>(b)];
        e.dx = std::llround(len * chr::DirectionDx(d) * 1000);
        e.dy = std::llround(len * chr::DirectionDy(d) * 1000);
        e.fx = e.dx / 1000.0;
        e.fy = e.dy / 1000.0;
        char* q = e.text;
        *q++ = ' ';
        q = PutMillis(q, e.dx);
        *q++ = ' ';
        q = PutMillis(q, -e.dy);
        e.size = static_cast<std::size_t>(q - e.text);
      }
      return table;
    }();
    constexpr std::ptrdiff_t kChunk = 32;  // bytes drawn between checks of the room left
    std::int64_t x = x_, y = y_;
    double px = pen.x, py = pen.y;
    auto add = [&](const Entry& e) {
      x += e.dx;
      y += e.dy;
      px += e.fx;
      py += e.fy;
    };
    char* q = Room(kChunk * sizeof(Entry::text) + 1);
    if (last_ != 'l') {
      // The first pair after another command takes the letter in place of its blank.
      const Entry& e = kTable[*p++];
      *q++ = 'l';
      std::memcpy(q, e.text + 1, sizeof e.text - 1);
      q += e.size - 1;
      add(e);
    }
    for (;;) {
      for (const std::uint8_t* end = p + std::min(kChunk, limit - p); p < end && chr::IsVectorByte(*p); ++p) {
        const Entry& e = kTable[*p];
        // The whole entry is copied (a fixed size is quicker) and only its text counted.
        std::memcpy(q, e.text, sizeof e.text - 1);
        q += e.size;
        add(e);
      }
      Done(q);
      if (p == limit || !chr::IsVectorByte(*p)) break;
      q = Room(kChunk * sizeof(Entry::text) + 1);
    }
    x_ = x;
    y_ = y;
    xd_ = pen.x = px;
    yd_ = pen.y = py;
    last_ = 'l';
    return p;
  }
  void MoveTo(Point p) {
    x_ = Millis(p.x);
    y_ = Millis(p.y);
    xd_ = p.x;
    yd_ = p.y;
    char* q = Room(64);
    if (used_ != start_) *q++ = ' ';
    *q++ = 'M';
    q = PutMillis(q, x_);
    *q++ = ' ';
    Done(PutMillis(q, -y_));
    open_ = true;
    last_ = 'M';
  }
  void LineTo(Point p) {
    *Room(1) = last_ == 'l' ? ' ' : 'l';
    ++used_;
    EndAt(p, 'l');
  }
  void ArcTo(double radius, bool clockwise, Point p) {
    char* q = Room(64);
    *q++ = 'a';
    q = PutMillis(q, Millis(radius));
    *q++ = ' ';
    q = PutMillis(q, Millis(radius));
    // y is negated on the page: a counter-clockwise arc turns the other way there.
    std::memcpy(q, clockwise ? " 0 0 1 " : " 0 0 0 ", 7);
    Done(q + 7);
    EndAt(p, 'a');
  }
  // The end point `p` of a `command`, relative to the pen, which then stands there.
  void EndAt(Point p, char command) {
    const std::int64_t x = Millis(p.x), y = Millis(p.y);
    char* q = Room(64);
    q = PutMillis(q, x - x_);
    *q++ = ' ';
    Done(PutMillis(q, -(y - y_)));
    x_ = x;
    y_ = y;
    xd_ = p.x;
    yd_ = p.y;
    last_ = command;
  }

 private:
  static std::int64_t Millis(double v) { return std::llround(v * 1000.0); }
  // Where `n` more characters can be written.
  char* Room(std::size_t n) {
    // Grown by what this path has written so far: the string's capacity grows on its own, and
    // what is written before the path (the rest of the output) is never filled again.
    if (out_.size() - used_ < n) out_.resize(used_ + std::max(n + 256, used_ - start_));
    return out_.data() + used_;
  }
  void Done(const char* end) { used_ = static_cast<std::size_t>(end - out_.data()); }

  std::string& out_;
  std::size_t start_, used_;  // where this path starts in out_, and how much of out_ is written
  bool open_ = false;
  std::int64_t x_ = 0, y_ = 0;  // the path's current point, in thousandths
  double xd_ = 0, yd_ = 0;      // the same point as last drawn to
  char last_ = 0;
};

struct ShapeRenderer::State {
  std::uint8_t code;
  Point pos;
  bool penDown = true;
  double scale = 1.0;
  std::vector<Point> stack;
  PathWriter* path;
  std::vector<Problem>* problems;
  std::set<std::string> reported;  // a problem met over and over (in a subshape drawn often) is listed once
  std::size_t commandBytes = 0;    // bytes of pen commands interpreted so far, subshapes included
  bool stopped = false;            // the character reached kMaxCommandBytes

  void Report(std::string what) {
    if (reported.insert(what).second) problems->push_back({code, std::move(what)});
  }
  // True once the character has used up its share of pen commands (reported the first time).
  bool UsedUp() {
    if (!stopped && commandBytes >= kMaxCommandBytes) {
      stopped = true;
      Report("more than " + std::to_string(kMaxCommandBytes) +
             " bytes of pen commands, subshapes included (drawn up to there)");
    }
    return stopped;
  }
};

ShapeRenderer::ShapeRenderer(Lookup lookup) : lookup_(std::move(lookup)) {}

Point ShapeRenderer::Render(const chr::CharRecord& record, Point origin, std::string& path,
                            std::vector<Problem>& problems) {
  PathWriter writer(path);
  State state;
  state.code = record.charCode;
  state.pos = origin;
  state.path = &writer;
  state.problems = &problems;
  Run(record.shapeBytes, state, 0);
  return state.pos;
}

void ShapeRenderer::DrawTo(State& s, Point to) {
  if (s.penDown) {
    if (!s.path->At(s.pos)) s.path->MoveTo(s.pos);
    s.path->LineTo(to);
  }
  s.pos = to;
}

void ShapeRenderer::Arc(State& s, double radius, double a1, double a2, bool clockwise, bool fullCircle) {
  // The pen lies on the circle at the start angle.
  const Point center{s.pos.x - radius * std::cos(a1), s.pos.y - radius * std::sin(a1)};
  double sweep = clockwise ? a1 - a2 : a2 - a1;
  sweep = std::fmod(sweep, kTwoPi);
  if (sweep < 0) sweep += kTwoPi;
  if (fullCircle) sweep = kTwoPi;
  const double direction = clockwise ? -1.0 : 1.0;
  auto at = [&](double angle) {
    return Point{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
  };
  if (!s.penDown || radius == 0 || sweep == 0) {
    s.pos = at(a1 + direction * sweep);
    return;
  }
  if (arcTolerance_ > 0) {
    // A chord of angle a lies radius (1 - cos(a / 2)) from the arc at most.
    const double step = radius > arcTolerance_ ? 2 * std::acos(1 - arcTolerance_ / radius) : std::numbers::pi;
    const int lines = static_cast<int>(std::clamp(std::ceil(sweep / step), 1.0, 256.0));
    // Each line counts as a byte of pen commands: arcs in subshapes called over and over cannot
    // multiply a small font into unbounded lines.
    for (int i = 1; i <= lines; ++i) {
      if (i > 1 && (++s.commandBytes, s.UsedUp())) return;
      DrawTo(s, at(a1 + direction * sweep * i / lines));
    }
    return;
  }
  // SVG cannot draw a whole circle in one arc: pieces of at most half a turn.
  const int pieces = sweep > std::numbers::pi ? 2 : 1;
  for (int i = 1; i <= pieces; ++i) {
    const Point to = at(a1 + direction * sweep * i / pieces);
    if (!s.path->At(s.pos)) s.path->MoveTo(s.pos);
    s.path->ArcTo(radius, clockwise, to);
    s.pos = to;
  }
}

void ShapeRenderer::Run(const std::vector<std::uint8_t>& bytes, State& s, int depth) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  // Argument bytes are counted with their command, which is never split: the cap may be passed by
  // the few argument bytes of the last command.
  auto take = [&](std::uint8_t& out) {
    if (i >= n) return false;
    out = bytes[i++];
    ++s.commandBytes;
    return true;
  };
  auto cutOff = [&](std::uint8_t command) {
    s.Report("command " + std::to_string(command) + " cut off at the end of the shape");
  };
  while (i < n) {
    if (s.UsedUp()) return;
    const std::uint8_t byte = bytes[i++];
    ++s.commandBytes;
    if (chr::IsVectorByte(byte)) {
      if (s.penDown && s.scale == 1.0 && s.path->At(s.pos)) {
        // The run of vector bytes from here, within what the cap leaves (this byte is counted).
        const std::size_t room = kMaxCommandBytes - std::min(kMaxCommandBytes, s.commandBytes);
        const std::uint8_t* stop = s.path->VectorRun(s.pos, bytes.data() + i - 1, bytes.data() + std::min(n, i + room));
        const auto next = static_cast<std::size_t>(stop - bytes.data());
        s.commandBytes += next - i;
        i = next;
      } else {
        const int d = chr::VectorDirection(byte);
        const double length = chr::VectorLength(byte) * s.scale;
        DrawTo(s, {s.pos.x + length * chr::DirectionDx(d), s.pos.y + length * chr::DirectionDy(d)});
      }
      continue;
    }
    switch (byte) {
      case chr::kEndOfShape: return;
      case chr::kPenDown: s.penDown = true; break;
      case chr::kPenUp: s.penDown = false; break;
      case chr::kDivideScale:
      case chr::kMultiplyScale: {
        std::uint8_t f;
        if (!take(f)) return cutOff(byte);
        if (byte == chr::kMultiplyScale) {
          s.scale *= f;
        } else if (f != 0) {
          s.scale /= f;
        } else {
          s.Report("scale divided by 0 (ignored)");
        }
        break;
      }
      case chr::kPushPosition:
        if (s.stack.size() >= static_cast<std::size_t>(chr::kPositionStackDepth)) {
          s.Report("position stack overflow (more than 4 positions saved)");
        } else {
          s.stack.push_back(s.pos);
        }
        break;
      case chr::kPopPosition:
        if (s.stack.empty()) {
          s.Report("position stack underflow (nothing saved to return to)");
        } else {
          s.pos = s.stack.back();
          s.stack.pop_back();
        }
        break;
      case chr::kSubshape: {
        std::uint8_t code;
        if (!take(code)) return cutOff(byte);
        const std::shared_ptr<const chr::CharRecord> sub = lookup_ ? lookup_(code) : nullptr;
        if (!sub) {
          s.Report("subshape " + std::to_string(code) + " is not in the font (skipped)");
        } else if (depth >= kMaxSubshapeDepth) {
          s.Report("subshapes nested deeper than " + std::to_string(kMaxSubshapeDepth) + " (skipped)");
        } else {
          Run(sub->shapeBytes, s, depth + 1);
          if (s.stopped) return;
        }
        break;
      }
      case chr::kDisplacement:
      case chr::kDisplacementList: {
        for (bool first = true;; first = false) {
          // A list can be a whole record long: each pair after the first counts against the cap.
          if (!first && s.UsedUp()) return;
          std::uint8_t dx, dy;
          if (!take(dx) || !take(dy)) return cutOff(byte);
          if (byte == chr::kDisplacementList && dx == 0 && dy == 0) break;
          DrawTo(s,
                 {s.pos.x + static_cast<std::int8_t>(dx) * s.scale, s.pos.y + static_cast<std::int8_t>(dy) * s.scale});
          if (byte == chr::kDisplacement) break;
        }
        break;
      }
      case chr::kOctantArc: {
        std::uint8_t radius, octantByte;
        if (!take(radius) || !take(octantByte)) return cutOff(byte);
        const chr::ArcAngles a = chr::OctantArcAngles(octantByte);
        const chr::Octants o = chr::DecodeOctants(octantByte);
        Arc(s, radius, a.start, a.end, o.clockwise, o.count == 0);
        break;
      }
      case chr::kFractionalArc: {
        std::uint8_t startOffset, endOffset, high, low, octantByte;
        if (!take(startOffset) || !take(endOffset) || !take(high) || !take(low) || !take(octantByte)) {
          return cutOff(byte);
        }
        const chr::ArcAngles a = chr::FractionalArcAngles(startOffset, endOffset, octantByte);
        Arc(s, chr::FractionalArcRadius(high, low), a.start, a.end, chr::DecodeOctants(octantByte).clockwise, false);
        break;
      }
      default: s.Report("undefined command " + std::to_string(byte) + " (skipped)"); break;
    }
  }
}

}  // namespace chrview
