#pragma once
// For tests: the renderer's compact path data ("M" then relative "l" pairs and "a" arcs) written out
// with absolute points ("M x y L x y A r r 0 f s x y"), which is what a reader checks against.

#include <cstdlib>
#include <map>
#include <string>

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

}  // namespace chrview
