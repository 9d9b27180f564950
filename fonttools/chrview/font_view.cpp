#include "fonttools/chrview/font_view.h"

#include "fonttools/format/code_page.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace chrview {

namespace {

constexpr int kColumns = 16;

std::string Num(double v) {
  std::string s;
  AppendNumber(s, v);
  return s;
}

std::string_view Escape(const char& c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return std::string_view(&c, 1);
  }
}

// `pixelsPerUnit` when given (above 0), else the default scale.
std::string Header(double x, double y, double width, double height, double strokeWidth, double pixelsPerUnit = 0) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // A sheet of a whole font at 4 pixels a unit is many screens wide, and a browser shows it at that
  // size: a picture wider than a screen is drawn smaller.
  const double scale = pixelsPerUnit > 0                           ? pixelsPerUnit
                       : width * kPixelsPerUnit > kMaxPictureWidth ? kMaxPictureWidth / width
                                                                   : kPixelsPerUnit;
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

std::shared_ptr<const chr::CharRecord> FontView::Find(std::uint8_t code) const {
  if (!Has(code)) return nullptr;
  if (cache_[code]) return cache_[code];
  auto record = std::make_shared<chr::CharRecord>();
  // A record cut off inside its header keeps the advance read before it, as the index has it.
  record->advance = index_[code].advance;
  in_->Seek(index_[code].offset);
  chr::ReadCharRecord(*in_, *record);
  if (cachedBytes_ + record->shapeBytes.size() > kCacheBytes) {
    cache_ = {};  // records still drawn stay alive with their holders
    cachedBytes_ = 0;
  }
  cachedBytes_ += record->shapeBytes.size();
  cache_[code] = record;
  return record;
}

void FontView::ForEachRecord(const std::function<void(const chr::CharRecord&)>& visit) const {
  chr::CharRecord record;
  std::uint64_t at = firstRecord_;
  for (std::size_t i = 0; i < records_; ++i) {
    in_->Seek(at);  // a subshape may have been read from elsewhere in between
    const chr::ReadResult r = chr::ReadCharRecord(*in_, record);
    if (r.status == chr::ReadStatus::kEndOfFile) break;
    at = in_->position();
    visit(record);
    if (r.status != chr::ReadStatus::kRecord) break;
  }
}

namespace {

// Passes over up to `count` bytes; returns how many there were.
std::size_t Skip(dos::ByteReader& in, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const std::span<const std::uint8_t> ahead = in.Peek();
    if (ahead.empty()) break;
    const std::size_t n = std::min(count - done, ahead.size());
    in.Consume(n);
    done += n;
  }
  return done;
}

}  // namespace

bool LoadFont(dos::ByteReader in, FontView& font) {
  if (!chr::CheckSignature(in)) {
    font.damage.push_back("not a font file (no \"Zorvane font file\" signature)");
    return false;
  }
  if (!in.CanSeek()) {
    std::vector<std::uint8_t> rest;
    for (std::span<const std::uint8_t> ahead; !(ahead = in.Peek()).empty(); in.Consume(ahead.size())) {
      rest.insert(rest.end(), ahead.begin(), ahead.end());
    }
    in = dos::ByteReader::FromBytes(std::move(rest), in.name());
  }
  font.firstRecord_ = in.position();
  // Only the record headers are read here. A record cut off inside its header keeps the advance
  // of the record before it, as a reader reusing its record finds it.
  std::int16_t advance = 0;
  for (;;) {
    const std::uint64_t at = in.position();
    std::uint8_t header[chr::kRecordHeaderSize];
    const std::size_t got = in.Read(header, chr::kRecordHeaderSize);
    if (got == 0) break;
    const std::uint8_t code = header[0];
    bool cut = got < chr::kRecordHeaderSize;
    if (!cut) {
      const std::size_t count = header[1] | (header[2] << 8);
      advance = static_cast<std::int16_t>(static_cast<std::uint16_t>(header[3] | (header[4] << 8)));
      std::size_t have = 0;
      if (font.records_ == 0 && code == chr::kFontHeaderCode) {
        std::uint8_t sizes[2];
        have = in.Read(sizes, std::min<std::size_t>(count, 2));
        if (have == 2) {
          font.hasHeader = true;
          font.ascent = sizes[0];
          font.descent = sizes[1];
        }
      }
      have += Skip(in, count - have);
      cut = have < count;
    }
    ++font.records_;
    if (FontView::IsDrawable(code)) {
      ++font.drawableRecords;
      font.widestAdvance = std::max<int>(font.widestAdvance, advance);
    }
    if (!font.index_[code].present) font.index_[code] = {at, advance, true};
    if (cut) {
      font.damage.push_back("the font ends inside character " + std::to_string(code) + " (drawn as far as it goes)");
      break;
    }
  }
  font.in_.emplace(std::move(in));
  return true;
}

void ProblemList::Add(const std::vector<Problem>& problems) {
  for (const Problem& p : problems) Add("character " + std::to_string(p.code) + ": " + p.what);
}

void ProblemList::Add(const std::string& message) {
  if (seen_.insert(message).second) messages_.push_back(message);
}

void DrawSheet(const FontView& font, ProblemList& problems, const SvgSink& sink, const chr::CodePage* page) {
  // A font without its header gets a cell of 10 units above and 3 below the baseline.
  const double ascent = font.hasHeader && font.ascent + font.descent > 0 ? font.ascent : 10;
  const double descent = font.hasHeader && font.ascent + font.descent > 0 ? font.descent : 3;
  const double height = ascent + descent;
  const double widest = font.widestAdvance / 100.0;
  const double pad = height * 0.15, label = height * 0.3;
  const double cellW = std::max(widest, height) + 2 * pad, cellH = label + height + 2 * pad;
  const std::size_t count = font.drawableRecords;
  const int columns = std::clamp(static_cast<int>(count), 1, kColumns);
  const int rows = std::max(1, static_cast<int>((count + kColumns - 1) / kColumns));

  sink(Header(0, 0, columns * cellW, rows * cellH, height * 0.03));
  ShapeRenderer renderer([&](std::uint8_t code) { return font.Find(code); });
  std::vector<Problem> found;
  std::string svg;
  std::size_t i = 0;
  // What every cell has in common is written once; each cell is then written straight into one
  // piece from these, its place, code, advance and path.
  const double mark = height * 0.06;
  const std::string box = ")\"><rect width=\"" + Num(cellW) + "\" height=\"" + Num(cellH) + "\"/><text x=\"" +
                          Num(pad) + "\" y=\"" + Num(label) + "\" font-size=\"" + Num(label * 0.8) + "\">";
  // The glyph's own coordinates: origin on the baseline, y negated.
  const std::string marks = "</text><g transform=\"translate(" + Num(pad) + " " + Num(label + pad + ascent) +
                            ")\"><line class=\"origin\" x1=\"" + Num(-mark) + "\" y1=\"0\" x2=\"" + Num(mark) +
                            "\" y2=\"0\"/><line class=\"origin\" x1=\"0\" y1=\"" + Num(-mark) + "\" x2=\"0\" y2=\"" +
                            Num(mark) + "\"/><line class=\"advance\" x1=\"";
  const std::string advanceMiddle = "\" y1=\"" + Num(descent) + "\" x2=\"";
  const std::string unicode = " <tspan font-size=\"" + Num(label * 0.45) + "\" fill=\"#888\">";
  const std::string advanceEnd = "\" y2=\"" + Num(-ascent) + "\"/><path d=\"";
  auto num = [&svg](double v) { AppendNumber(svg, v); };
  auto put = [&svg](std::string_view text) { svg.append(text); };
  font.ForEachRecord([&](const chr::CharRecord& r) {
    if (!FontView::IsDrawable(r.charCode)) return;
    svg.clear();
    const double left = static_cast<double>(i % kColumns) * cellW, top = static_cast<double>(i / kColumns) * cellH;
    put("<g transform=\"translate(");
    num(left);
    put(" ");
    num(top);
    put(box);
    char code[4];
    put(std::string_view(code, static_cast<std::size_t>(std::to_chars(code, code + 4, r.charCode).ptr - code)));
    // The character the code stands for in the code page (ASCII without one), and its number.
    const char32_t c = page ? page->chars[r.charCode] : (r.charCode >= 33 && r.charCode <= 126 ? r.charCode : 0);
    if (c > 32 && c != 0x7F && c != 0xA0 && !(c >= 0x80 && c < 0xA0)) {
      put(" ");
      if (c < 0x80) {
        const char printable = static_cast<char>(c);
        put(Escape(printable));
      } else {
        put(chr::Utf8(c));
      }
      put(unicode);
      put(chr::CodePointName(c));
      put("</tspan>");
    }
    put(marks);
    const double advance = r.advance / 100.0;
    num(advance);
    put(advanceMiddle);
    num(advance);
    put(advanceEnd);
    found.clear();
    renderer.Render(r, {0, 0}, svg, found);
    problems.Add(found);
    put("\"/></g></g>\n");
    sink(svg);
    ++i;
  });
  sink("</svg>\n");
}

std::string DrawSheet(const FontView& font, ProblemList& problems, const chr::CodePage* page) {
  std::string svg;
  DrawSheet(
      font, problems, [&](std::string_view piece) { svg.append(piece); }, page);
  return svg;
}

std::string DrawText(const FontView& font, const std::string& text, ProblemList& problems, double capHeight) {
  std::string svg;
  DrawText(
      font, text, problems, [&](std::string_view piece) { svg.append(piece); }, capHeight);
  return svg;
}

void DrawText(const FontView& font, const std::string& text, ProblemList& problems, const SvgSink& sink,
              double capHeight) {
  const double ascent = font.hasHeader ? font.ascent : 10, descent = font.hasHeader ? font.descent : 3;
  ShapeRenderer renderer([&](std::uint8_t code) { return font.Find(code); });
  std::vector<Problem> found;
  std::string path;
  // The line-feed character's movement, measured by drawing it from the origin.
  Point lineFeed{0, -(ascent + descent)};
  if (const auto lf = font.Find(chr::kLineFeedCode)) {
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
      const auto code = static_cast<std::uint8_t>(c);
      draw(code, pen);
      if (font.Has(code)) pen.x += font.AdvanceOf(code) / 100.0;
    }
    return lineStart;
  };
  double right = 0, lowest = 0, highest = 0;
  const double lineStart = set([&](std::uint8_t code, Point pen) {
    if (!font.Has(code)) return;
    right = std::max(right, pen.x + font.AdvanceOf(code) / 100.0);
    lowest = std::min(lowest, pen.y);
    highest = std::max(highest, pen.y);
  });
  const double pad = (ascent + descent) * 0.2;
  const double top = -(highest + ascent) - pad, left = std::min(0.0, lineStart) - pad;
  const double height = (highest + ascent) - (lowest - descent) + 2 * pad;
  // At a cap height the font's ascent (as FNTSIZE sets it) is that many pixels.
  const double pixelsPerUnit = capHeight > 0 && ascent > 0 ? capHeight / ascent : 0;
  sink(Header(left, top, right - left + pad, height, (ascent + descent) * 0.03, pixelsPerUnit));
  set([&](std::uint8_t code, Point pen) {
    const auto r = font.Find(code);
    if (!r) {
      problems.Add("character " + std::to_string(code) + " is not in the font (left out)");
      return;
    }
    constexpr std::string_view kOpen = "<path d=\"";
    path.assign(kOpen);
    found.clear();
    renderer.Render(*r, pen, path, found);
    problems.Add(found);
    if (path.size() == kOpen.size()) return;  // nothing drawn
    path.append("\"/>\n");
    sink(path);
  });
  sink("</svg>\n");
}

}  // namespace chrview
