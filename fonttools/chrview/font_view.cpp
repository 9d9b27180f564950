#include "fonttools/chrview/font_view.h"

#include <algorithm>
#include <cmath>

namespace chrview {

namespace {

constexpr int kColumns = 16;

std::string Num(double v) {
  std::string s;
  AppendNumber(s, v);
  return s;
}

std::string Escape(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return std::string(1, c);
  }
}

std::string Header(double x, double y, double width, double height, double strokeWidth) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // A sheet of a whole font at 4 pixels a unit is many screens wide, and a browser shows it at that
  // size: a picture wider than a screen is drawn smaller.
  const double scale = width * kPixelsPerUnit > kMaxPictureWidth ? kMaxPictureWidth / width : kPixelsPerUnit;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + Num(x) + " " + Num(y) + " " + Num(width) + " " +
         Num(height) + "\" width=\"" + Num(width * scale) + "\" height=\"" + Num(height * scale) + "\">\n";
  svg +=
      "<style>path{fill:none;stroke:#000;stroke-width:" + Num(strokeWidth) +
      ";stroke-linecap:round;stroke-linejoin:round} rect{fill:none;stroke:#ccc;stroke-width:" + Num(strokeWidth / 2) +
      "} line.origin{stroke:#d33;stroke-width:" + Num(strokeWidth / 2) +
      "} line.advance{stroke:#39f;stroke-width:" + Num(strokeWidth / 2) +
      "} text{font-family:monospace;fill:#555}</style>\n";
  return svg;
}

}  // namespace

const chr::CharRecord* FontView::Find(std::uint8_t code) const {
  if (!IsDrawable(code) || firstOf[code] == kNone) return nullptr;
  return &records[firstOf[code]];
}

bool LoadFont(dos::ByteReader& in, FontView& font) {
  if (!chr::CheckSignature(in)) {
    font.damage.push_back("not a font file (no \"Zorvane font file\" signature)");
    return false;
  }
  chr::CharRecord record;
  for (;;) {
    chr::ReadResult r = chr::ReadCharRecord(in, record);
    if (r.status == chr::ReadStatus::kEndOfFile) break;
    if (r.status == chr::ReadStatus::kTruncated) {
      font.damage.push_back("the font ends inside character " + std::to_string(record.charCode) +
                            " (drawn as far as it goes)");
      font.records.push_back(record);
      break;
    }
    font.records.push_back(record);
  }
  for (std::size_t i = font.records.size(); i-- > 0;) font.firstOf[font.records[i].charCode] = i;
  if (!font.records.empty() && font.records.front().charCode == chr::kFontHeaderCode &&
      font.records.front().shapeBytes.size() >= 2) {
    font.hasHeader = true;
    font.ascent = font.records.front().shapeBytes[0];
    font.descent = font.records.front().shapeBytes[1];
  }
  return true;
}

void ProblemList::Add(const std::vector<Problem>& problems) {
  for (const Problem& p : problems) Add("character " + std::to_string(p.code) + ": " + p.what);
}

void ProblemList::Add(const std::string& message) {
  if (seen_.insert(message).second) messages_.push_back(message);
}

void DrawSheet(const FontView& font, ProblemList& problems, const SvgSink& sink) {
  std::vector<const chr::CharRecord*> drawn;
  for (const chr::CharRecord& r : font.records) {
    if (FontView::IsDrawable(r.charCode)) drawn.push_back(&r);
  }
  // A font without its header gets a cell of 10 units above and 3 below the baseline.
  const double ascent = font.hasHeader && font.ascent + font.descent > 0 ? font.ascent : 10;
  const double descent = font.hasHeader && font.ascent + font.descent > 0 ? font.descent : 3;
  const double height = ascent + descent;
  double widest = 0;
  for (const chr::CharRecord* r : drawn) widest = std::max(widest, r->advance / 100.0);
  const double pad = height * 0.15, label = height * 0.3;
  const double cellW = std::max(widest, height) + 2 * pad, cellH = label + height + 2 * pad;
  const int columns = std::clamp(static_cast<int>(drawn.size()), 1, kColumns);
  const int rows = std::max(1, static_cast<int>((drawn.size() + kColumns - 1) / kColumns));

  sink(Header(0, 0, columns * cellW, rows * cellH, height * 0.03));
  ShapeRenderer renderer([&](std::uint8_t code) { return font.Find(code); });
  std::vector<Problem> found;
  std::string svg, path;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    svg.clear();
    const chr::CharRecord& r = *drawn[i];
    const double left = static_cast<double>(i % kColumns) * cellW, top = static_cast<double>(i / kColumns) * cellH;
    svg += "<g transform=\"translate(" + Num(left) + " " + Num(top) + ")\">";
    svg += "<rect width=\"" + Num(cellW) + "\" height=\"" + Num(cellH) + "\"/>";
    std::string caption = std::to_string(r.charCode);
    if (r.charCode >= 33 && r.charCode <= 126) caption += " " + Escape(static_cast<char>(r.charCode));
    svg += "<text x=\"" + Num(pad) + "\" y=\"" + Num(label) + "\" font-size=\"" + Num(label * 0.8) + "\">" + caption +
           "</text>";
    // The glyph's own coordinates: origin on the baseline, y negated.
    svg += "<g transform=\"translate(" + Num(pad) + " " + Num(label + pad + ascent) + ")\">";
    const double mark = height * 0.06, advance = r.advance / 100.0;
    svg += "<line class=\"origin\" x1=\"" + Num(-mark) + "\" y1=\"0\" x2=\"" + Num(mark) + "\" y2=\"0\"/>";
    svg += "<line class=\"origin\" x1=\"0\" y1=\"" + Num(-mark) + "\" x2=\"0\" y2=\"" + Num(mark) + "\"/>";
    svg += "<line class=\"advance\" x1=\"" + Num(advance) + "\" y1=\"" + Num(descent) + "\" x2=\"" + Num(advance) +
           "\" y2=\"" + Num(-ascent) + "\"/>";
    path.clear();
    found.clear();
    renderer.Render(r, {0, 0}, path, found);
    problems.Add(found);
    svg += "<path d=\"";
    sink(svg);
    sink(path);
    sink("\"/></g></g>\n");
  }
  sink("</svg>\n");
}

std::string DrawSheet(const FontView& font, ProblemList& problems) {
  std::string svg;
  DrawSheet(font, problems, [&](std::string_view piece) { svg.append(piece); });
  return svg;
}

std::string DrawText(const FontView& font, const std::string& text, ProblemList& problems) {
  std::string svg;
  DrawText(font, text, problems, [&](std::string_view piece) { svg.append(piece); });
  return svg;
}

void DrawText(const FontView& font, const std::string& text, ProblemList& problems, const SvgSink& sink) {
  const double ascent = font.hasHeader ? font.ascent : 10, descent = font.hasHeader ? font.descent : 3;
  ShapeRenderer renderer([&](std::uint8_t code) { return font.Find(code); });
  std::vector<Problem> found;
  std::string path;
  // The line-feed character's movement, measured by drawing it from the origin.
  Point lineFeed{0, -(ascent + descent)};
  if (const chr::CharRecord* lf = font.Find(chr::kLineFeedCode)) {
    lineFeed = renderer.Render(*lf, {0, 0}, path, found);
    problems.Add(found);
  } else if (text.find('\n') != std::string::npos) {
    problems.Add("the font has no line-feed character (10): lines are set " + Num(ascent + descent) + " units apart");
  }

  // The text is set twice: first to find the picture's bounds, which the header needs and which
  // depend on the advances and line feeds alone, then to draw each character straight out. Keeping
  // the drawn paths until the bounds are known would hold the whole picture in memory.
  auto set = [&](auto&& draw) {
    Point pen{0, 0};
    double lineStart = 0;
    for (char c : text) {
      if (c == '\n') {
        lineStart += lineFeed.x;
        pen = {lineStart, pen.y + lineFeed.y};
        continue;
      }
      const chr::CharRecord* r = font.Find(static_cast<std::uint8_t>(c));
      draw(static_cast<std::uint8_t>(c), r, pen);
      if (r) pen.x += r->advance / 100.0;
    }
    return lineStart;
  };
  double right = 0, lowest = 0, highest = 0;
  const double lineStart = set([&](std::uint8_t, const chr::CharRecord* r, Point pen) {
    if (!r) return;
    right = std::max(right, pen.x + r->advance / 100.0);
    lowest = std::min(lowest, pen.y);
    highest = std::max(highest, pen.y);
  });
  const double pad = (ascent + descent) * 0.2;
  const double top = -(highest + ascent) - pad, left = std::min(0.0, lineStart) - pad;
  const double height = (highest + ascent) - (lowest - descent) + 2 * pad;
  sink(Header(left, top, right - left + pad, height, (ascent + descent) * 0.03));
  set([&](std::uint8_t code, const chr::CharRecord* r, Point pen) {
    if (!r) {
      problems.Add("character " + std::to_string(code) + " is not in the font (left out)");
      return;
    }
    path.clear();
    found.clear();
    renderer.Render(*r, pen, path, found);
    problems.Add(found);
    if (path.empty()) return;
    sink("<path d=\"");
    sink(path);
    sink("\"/>\n");
  });
  sink("</svg>\n");
}

}  // namespace chrview
