#pragma once
// For tests: the renderer's compact path data ("M" then relative "l" pairs and "a" arcs) written out
// with absolute points ("M x y L x y A r r 0 f s x y"), which is what a reader checks against.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fonttools/chrview/shape_renderer.h"

namespace chrview {

inline std::string ToAbsolute(const std::string& path) {
  std::string out;
  const char* p = path.c_str();
  double x = 0, y = 0;
  char command = 0;
  auto number = [&] {
    while (*p == ' ') ++p;
    char* end;
    double v = std::strtod(p, &end);
    p = end;
    return v;
  };
  auto point = [&](double px, double py) {
    AppendNumber(out, px);
    out.push_back(' ');
    AppendNumber(out, py);
  };
  while (true) {
    while (*p == ' ') ++p;
    if (!*p) break;
    if (*p == 'M' || *p == 'l' || *p == 'a') command = *p++;
    if (command == 'M') {
      x = number();
      y = number();
      out.append(out.empty() ? "M" : " M");
      point(x, y);
    } else if (command == 'l') {
      x += number();
      y += number();
      out.append(" L");
      point(x, y);
    } else if (command == 'a') {
      const double r1 = number(), r2 = number(), rot = number(), large = number(), sweep = number();
      x += number();
      y += number();
      out.append(" A");
      point(r1, r2);
      out.append(" " + std::to_string(static_cast<int>(rot)) + " " + std::to_string(static_cast<int>(large)) + " " +
                 std::to_string(static_cast<int>(sweep)) + " ");
      point(x, y);
    } else {
      return "unreadable path: " + path;
    }
  }
  return out;
}

// The glyph path of each cell of a CHRVIEW sheet, keyed by the cell's code, with absolute points.
inline std::map<int, std::string> CellPaths(const std::string& svg) {
  std::map<int, std::string> cells;
  std::size_t pos = 0;
  while ((pos = svg.find("<text", pos)) != std::string::npos) {
    const std::size_t close = svg.find('>', pos) + 1;
    const int code = std::stoi(svg.substr(close, svg.find('<', close) - close));
    const std::size_t d = svg.find("<path d=\"", close) + 9;
    cells[code] = ToAbsolute(svg.substr(d, svg.find('"', d) - d));
    pos = close;
  }
  return cells;
}

using Polyline = std::vector<Point>;

// The glyph paths of a CHRVIEW sheet as polylines, one for every piece of path (each "M"), keyed
// by the cell's code, in SVG coordinates (y downwards). Path data other than M and L (an arc) ends
// its cell's polylines there and is listed in `others`.
inline std::map<int, std::vector<Polyline>> CellPolylines(const std::string& svg, std::string* others = nullptr) {
  std::map<int, std::vector<Polyline>> cells;
  for (const auto& [code, absolute] : CellPaths(svg)) {
    std::istringstream path(absolute);
    std::vector<Polyline>& pieces = cells[code];
    char op;
    double x, y;
    while (path >> op >> x >> y) {
      if (op != 'M' && op != 'L') {
        if (others) *others += "code " + std::to_string(code) + ": " + op + "\n";
        break;
      }
      if (op == 'M') pieces.emplace_back();
      pieces.back().push_back({x, y});
    }
  }
  return cells;
}

// Distance of p from the segment a-b.
inline double FromSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace chrview
