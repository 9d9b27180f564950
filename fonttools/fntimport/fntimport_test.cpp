/*
 * Table-driven checks of ParseCommandLine, which fills a CommandLine and returns an empty string,
 * or returns the message that says what is wrong. One test compares every parsed field for
 * accepted arguments, the other the exact text for refused ones. Each row is parsed into a fresh
 * CommandLine, so no value carries over from the row before.
 */
#include "fonttools/fntimport/fntimport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fntimport {
namespace {

TEST(FntimportCommandLine, NamesAndOptions) {
  struct Case {
    // The arguments start at the font, without a program name.
    std::vector<std::string> args;
    // Only a dot after the last slash or backslash counts as an extension: "fonts.v2/rowmans"
    // still gains ".jhf". A derived chr name keeps the source's directory, while a given one
    // stands by itself.
    std::string jhf, chr;
    double scale;
    // Rows fill these by position, and swapping two ints would still compile.
    int first, spacing;
  } cases[] = {
      {{"rowmans.jhf"}, "rowmans.jhf", "rowmans.chr", 4, 32, 0},
      {{"rowmans"}, "rowmans.jhf", "rowmans.chr", 4, 32, 0},
      {{"fonts/rowmans.jhf", "ROMAN"}, "fonts/rowmans.jhf", "ROMAN.chr", 4, 32, 0},
      {{"fonts.v2/rowmans", "out/ROMAN.SHX"}, "fonts.v2/rowmans.jhf", "out/ROMAN.SHX", 4, 32, 0},
      {{"C:\\FONTS.V2\\ROWMANS.JHF"}, "C:\\FONTS.V2\\ROWMANS.JHF", "C:\\FONTS.V2\\ROWMANS.chr", 4, 32, 0},
      {{"a.b.jhf"}, "a.b.jhf", "a.chr", 4, 32, 0},
      {{"--scale", "2.5", "x.jhf", "--first", "65", "y", "--spacing", "-3"}, "x.jhf", "y.chr", 2.5, 65, -3},
      {{"x.jhf", "--scale=.5", "--first=1", "--spacing=+327"}, "x.jhf", "x.chr", 0.5, 1, 327},
      {{"x.jhf", "--scale", "100", "--first", "254", "--spacing", "-327"}, "x.jhf", "x.chr", 100, 254, -327},
      {{"x.jhf", "--scale", "3", "--scale", "007.250"}, "x.jhf", "x.chr", 7.25, 32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CommandLine line;
    EXPECT_EQ(ParseCommandLine(c.args, line), "");
    EXPECT_EQ(line.sourceName, c.jhf);
    EXPECT_EQ(line.chrName, c.chr);
    // Exact comparison works because 2.5, 0.5 and 7.25 have exact binary forms.
    EXPECT_EQ(line.options.scale, c.scale);
    EXPECT_EQ(line.options.firstCode, c.first);
    EXPECT_EQ(line.options.spacing, c.spacing);
    EXPECT_FALSE(line.help);
  }
  CommandLine line;
  // Help is no error, so a caller has to look at the flag as well as the message.
  EXPECT_EQ(ParseCommandLine({"x.jhf", "--help"}, line), "");
  EXPECT_TRUE(line.help);
}

TEST(FntimportCommandLine, WrongValuesAreNamed) {
  // Plain decimals only: "1e1" is refused although 10 is in range.
  const std::string scale =
      "--scale needs grid units per source unit, a number above 0 and up to 100 such as 4 or "
      "0.12, not ";
  const std::string first = "--first needs a character code from 1 to 254, not ";
  // GlyphRecord stores the width times 100 in 16 signed bits: 32700 fits, 32800 does not.
  const std::string spacing = "--spacing needs a whole number of grid units from -327 to 327, not ";
  struct Case {
    // An option takes the next argument whatever it looks like, which lets "-3" be a value and
    // makes "--first" a bad spacing.
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "no font named"},
      {{"--scale", "4"}, "no font named"},
      {{"x.jhf", "y", "z"}, "one argument too many: \"z\""},
      {{"x.jhf", ""}, "an empty name"},
      {{"x.jhf", "--bold"}, "unknown option \"--bold\""},
      {{"x.jhf", "-s", "4"}, "unknown option \"-s\""},
      {{"x.jhf", "--scale"}, "--scale needs a value"},
      {{"x.jhf", "--scale", "0"}, scale + "\"0\""},
      {{"x.jhf", "--scale", "0.000"}, scale + "\"0.000\""},
      {{"x.jhf", "--scale", "-4"}, scale + "\"-4\""},
      {{"x.jhf", "--scale", "100.5"}, scale + "\"100.5\""},
      {{"x.jhf", "--scale", "1000"}, scale + "\"1000\""},
      {{"x.jhf", "--scale", "2,5"}, scale + "\"2,5\""},
      {{"x.jhf", "--scale", "4x"}, scale + "\"4x\""},
      {{"x.jhf", "--scale", "1e1"}, scale + "\"1e1\""},
      {{"x.jhf", "--scale", "."}, scale + "\".\""},
      {{"x.jhf", "--scale", "nan"}, scale + "\"nan\""},
      {{"x.jhf", "--scale="}, scale + "\"\""},
      {{"x.jhf", "--first", "0"}, first + "\"0\""},
      {{"x.jhf", "--first", "255"}, first + "\"255\""},
      {{"x.jhf", "--first", "-1"}, first + "\"-1\""},
      {{"x.jhf", "--first", "A"}, first + "\"A\""},
      {{"x.jhf", "--first", "32.0"}, first + "\"32.0\""},
      {{"x.jhf", "--first", "99999999999"}, first + "\"99999999999\""},
      {{"x.jhf", "--spacing", "328"}, spacing + "\"328\""},
      {{"x.jhf", "--spacing", "-328"}, spacing + "\"-328\""},
      {{"x.jhf", "--spacing", "1.5"}, spacing + "\"1.5\""},
      {{"x.jhf", "--spacing", "--first"}, spacing + "\"--first\""},
  };
  for (const Case& c : cases) {
    CommandLine line;
    // The first row has no arguments, and back() on an empty vector is undefined.
    EXPECT_EQ(ParseCommandLine(c.args, line), c.message) << (c.args.empty() ? "" : c.args.back());
  }
}

}  // namespace
}  // namespace fntimport
