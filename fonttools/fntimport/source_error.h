#pragma once

#include <stdexcept>
#include <string>

namespace fntimport {

// Input that is not a font of its kind as it should be, or a glyph that cannot be a record. `line`
// is the line where the fault shows, from 1 (the glyph's first line for a glyph cut off by the end of
// the file); `glyph` names the glyph (a Hershey number, "U+00C4"), empty when none could be read.
class SourceError : public std::runtime_error {
 public:
  SourceError(int line, std::string glyph, const std::string& what)
      : std::runtime_error(what), line_(line), glyph_(std::move(glyph)) {}
  int line() const { return line_; }
  const std::string& glyph() const { return glyph_; }

 private:
  int line_;
  std::string glyph_;
};

// A glyph that is read well but cannot be a record of the font (too wide, too many strokes).
class GlyphLeftOut : public SourceError {
 public:
  using SourceError::SourceError;
};

}  // namespace fntimport
