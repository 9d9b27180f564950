#include "fonttools/fntimport/hershey_reader.h"

#include <algorithm>
#include <cstdio>

namespace fntimport {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsLetter(char c) { return c >= kFirstLetter && c <= kLastLetter; }

// Blanks, then at least one digit, and nothing else.
bool IsRightAlignedNumber(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) return false;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
  }
  return true;
}

// A few characters of the input for a message: printable ones as they are, others as <0xNN>.
std::string Quote(std::string_view text, std::size_t most = 12) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < most; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<0x%02X>", c);
      out += hex;
    }
  }
  if (text.size() > most) out += "...";
  return out + "\"";
}

std::string LetterText(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u > 0x20 && u < 0x7F) return std::string("\"") + c + "\"";
  if (u == 0x20) return "a blank";
  char hex[16];
  std::snprintf(hex, sizeof hex, "byte 0x%02X", u);
  return hex;
}

}  // namespace

bool ParseRecordStart(std::string_view line, std::string& number, int& count) {
  if (line.size() < kNumberColumns + kCountColumns) return false;
  const std::string_view numberField = line.substr(0, kNumberColumns);
  const std::string_view countField = line.substr(kNumberColumns, kCountColumns);
  if (!IsRightAlignedNumber(numberField) || !IsRightAlignedNumber(countField)) return false;
  number.assign(numberField.substr(numberField.find_first_not_of(' ')));
  count = 0;
  for (char c : countField) {
    if (c != ' ') count = count * 10 + (c - '0');
  }
  return true;
}

bool HersheyReader::Next(HersheyGlyph& glyph) {
  std::string_view line;
  do {
    if (!input_.ReadLineView(line)) return false;
    ++lineNumber_;
  } while (TrimTrailingBlanks(line).empty());

  glyph.points.clear();
  glyph.line = lineNumber_;
  int count = 0;
  if (!ParseRecordStart(line, glyph.number, count)) {
    if (glyphs_ == 0) {
      throw SourceError(lineNumber_, "",
                        "not a Hershey font: a glyph record starts with a 5-column glyph number and a 3-column "
                        "pair count, this line with " +
                            Quote(line.substr(0, 8)));
    }
    throw SourceError(
        lineNumber_, "",
        "no glyph number and pair count where a record starts (5 and 3 columns): " + Quote(line.substr(0, 8)));
  }
  ++glyphs_;
  const std::string& number = glyph.number;
  if (count == 0) {
    throw SourceError(lineNumber_, number, "a pair count of 0 (the count includes the left/right bounds pair)");
  }

  // Room for every pair but the bounds; what is not a point is cut off at the end.
  std::vector<HersheyPoint>& points = glyph.points;
  points.resize(static_cast<std::size_t>(count) - 1);
  std::size_t pointCount = 0;

  // The pairs are taken letter by letter as the lines come, so a pair may even be split over two
  // lines; every letter is checked where it stands, for a message that names its line and column.
  int pairsRead = 0;
  bool haveHalf = false;  // the first letter of a pair has been read
  char first = 0;
  std::size_t firstColumn = 0;
  bool penUp = true;  // the first point starts a stroke
  std::string_view rest = line.substr(kNumberColumns + kCountColumns);
  std::size_t column = kNumberColumns + kCountColumns + 1;

  auto badLetter = [&](char c, std::size_t at) {
    throw SourceError(lineNumber_, number,
                      LetterText(c) + " in column " + std::to_string(at) +
                          " is not a coordinate letter (they run from \"!\" to \"~\"; a blank only in the pen-up "
                          "pair \" R\")");
  };
  auto recordEnds = [&](std::size_t i) {
    // After the last pair only blanks may follow on the line.
    const std::string_view after = TrimTrailingBlanks(rest.substr(i));
    if (!after.empty()) {
      throw SourceError(lineNumber_, number,
                        "the record goes on after its " + std::to_string(count) + " counted pairs (column " +
                            std::to_string(column) + ": " + Quote(after) + "): the pair count does not match");
    }
  };
  while (pairsRead < count) {
    for (std::size_t i = 0; i < rest.size() && pairsRead < count;) {
      // Whole points and pen ups, the bulk of a font, two letters at a time; the bounds, a pair
      // split over two lines and anything wrong go letter by letter below.
      if (!haveHalf && pairsRead > 0) {
        const std::size_t whole = std::min((rest.size() - i) / 2, static_cast<std::size_t>(count - pairsRead));
        const char* p = rest.data() + i;
        std::size_t k = 0;
        for (; k < whole; ++k, p += 2) {
          // Without a branch between points and pen ups, which alternate unpredictably: the point
          // is stored either way and kept only when it is one.
          const bool lift = p[0] == ' ' && p[1] == kOriginLetter;
          const bool letters = IsLetter(p[0]) && IsLetter(p[1]);
          if (!(lift || letters)) break;
          points[pointCount] = {p[0] - kOriginLetter, p[1] - kOriginLetter, penUp};
          pointCount += letters;
          penUp = lift;
        }
        i += 2 * k;
        column += 2 * k;
        pairsRead += static_cast<int>(k);
        if (pairsRead == count) {
          recordEnds(i);
          break;
        }
        if (i == rest.size()) break;
      }
      const char c = rest[i++];
      if (!haveHalf) {
        first = c;
        firstColumn = column++;
        haveHalf = true;
        continue;
      }
      haveHalf = false;
      if (pairsRead++ == 0) {
        if (!IsLetter(first)) badLetter(first, firstColumn);
        if (!IsLetter(c)) badLetter(c, column);
        glyph.left = first - kOriginLetter;
        glyph.right = c - kOriginLetter;
      } else if (first == ' ' && c == kOriginLetter) {
        penUp = true;
      } else {
        if (!IsLetter(first)) badLetter(first, firstColumn);
        if (!IsLetter(c)) badLetter(c, column);
        points[pointCount++] = {first - kOriginLetter, c - kOriginLetter, penUp};
        penUp = false;
      }
      ++column;
      if (pairsRead == count) recordEnds(i);
    }
    if (pairsRead == count) break;
    // The record goes on over the next line.
    if (!input_.ReadLineView(line)) {
      throw SourceError(glyph.line, number,
                        "the file ends inside the glyph: " + std::to_string(count) + " pairs counted, " +
                            std::to_string(pairsRead) + " found");
    }
    ++lineNumber_;
    // A line that begins like a record and holds more than the letters still missing is the next
    // glyph: the count is too high (a continuation line never holds more than what is missing).
    std::string nextNumber;
    int nextCount = 0;
    const std::size_t missing = 2 * static_cast<std::size_t>(count - pairsRead) - (haveHalf ? 1 : 0);
    if (ParseRecordStart(line, nextNumber, nextCount) && TrimTrailingBlanks(line).size() > missing) {
      throw SourceError(lineNumber_ - 1, number,
                        "the record ends after " + std::to_string(pairsRead) + " of its " + std::to_string(count) +
                            " counted pairs, and line " + std::to_string(lineNumber_) +
                            " starts the next glyph: the pair count does not match");
    }
    rest = line;
    column = 1;
  }
  points.resize(pointCount);
  return true;
}

}  // namespace fntimport
