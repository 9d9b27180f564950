#include "fonttools/shpcomp/shape_compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shpcomp {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Compiled {
  std::vector<chr::CharRecord> records;
  std::string trace;
};

Compiled Compile(const std::string& text) {
  Compiled result;
  dos::TextConsole console(nullptr, [&](std::string_view t) { result.trace.append(t); }, {});
  dos::TextReader input(dos::ByteReader::FromBytes(Bytes(text.begin(), text.end())));
  Bytes font;
  auto out = dos::ByteWriter::ToMemory(&font);
  ShapeCompiler(input, out, console).Run();
  out.Close();
  console.Flush();
  auto in = dos::ByteReader::FromBytes(font);
  chr::CharRecord r;
  chr::ReadResult status;
  while ((status = chr::ReadCharRecord(in, r)).status == chr::ReadStatus::kRecord) result.records.push_back(r);
  EXPECT_EQ(status.status, chr::ReadStatus::kEndOfFile);
  return result;
}

TEST(TokenValue, EightBitNumbersDecimalOrHex) {
  struct Case {
    const char* token;
    int value;
  } cases[] = {
      {"065", 0x65}, {"12", 12}, {"0", 0},       {"-2", 2}, {"", 0},     {"0FF", 255}, {"0ff", 255}, {"256", 0},
      {"300", 44},   {"1x", 10}, {"-043", 0x43}, {"-", 0},  {"0100", 0}, {"\t7", 7},   {"A", 10},  // decimal, but
                                                                                                   // letters still
                                                                                                   // count as hex
                                                                                                   // digits
  };
  for (const auto& c : cases) EXPECT_EQ(TokenValue(c.token), c.value) << '"' << c.token << '"';
}

// Shape bodies and what they compile to (shape bytes and advance).
TEST(ShapeCompiler, BodiesCompileToBytesAndAdvance) {
  struct Case {
    const char* body;
    Bytes bytes;
    int advance;
  } cases[] = {
      {"2,8,(63,0),0", {2, 8, 63, 0, 0}, 6300},
      {"2,9,(0,-127),(0,-6),(0,0),0", {2, 9, 0, 0x81, 0, 0xFA, 0, 0, 0}, 0},
      {"10,(5,-043)", {10, 5, 0xC3}, 854},  // 5 x (cos 45 - cos 180)
      {"11,(0,128,0,5,-012)", {11, 0, 128, 0, 5, 0x92}, 108},
      {"03C,0", {0x3C, 0}, 0},  // straight down: x unchanged
      {"020,0", {0x20, 0}, 200},
      {"4,2,020,0", {4, 2, 0x20, 0}, 400},
      {"3,2,020,0", {3, 2, 0x20, 0}, 100},
      {"3,0,020,0", {3, 0, 0x20, 0}, 200},  // a zero divisor is stored and ignored
      {"4,0,020,0", {4, 0, 0x20, 0}, 0},
      {"8,(-10,5),0", {8, 0xF6, 5, 0}, -1000},
      {"4,3,8,(2,0),0", {4, 3, 8, 2, 0, 0}, 600},      // displacements are scaled
      {"4,3,10,(1,04),0", {4, 3, 10, 1, 4, 0}, -200},  // arcs are not: 1 x (cos 180 - cos 0)
      {"5,040,6,0", {5, 0x40, 6, 0}, 0},
      {"7,65,020,0", {7, 65, 0x20, 0}, 200},  // a subshape adds no width
      {"1,2,0", {1, 2, 0}, 0},
      {"0,020", {0}, 0},  // the byte after the end is dropped
      {"018,0", {0x18, 0}, -100},
      {"013,015,0", {0x13, 0x15, 0}, 0},
      {"01F,01D,0", {0x1F, 0x1D, 0}, 150},
      {"3,3,010,0", {3, 3, 0x10, 0}, 33},  // single precision, halves to even
      {"(020 , 010)", {0x20, 0x10}, 300},  // no end byte: ends with the input
  };
  for (const auto& c : cases) {
    Compiled out = Compile(std::string("*65,0,test\n") + c.body + "\n");
    ASSERT_EQ(out.records.size(), 1u) << c.body;
    EXPECT_EQ(out.records[0].charCode, 65);
    EXPECT_EQ(out.records[0].shapeBytes, c.bytes) << c.body;
    EXPECT_EQ(out.records[0].advance, c.advance) << c.body;
  }
}

TEST(ShapeCompiler, TraceLineShowsNumberCommandsAndAdvance) {
  Compiled out = Compile("*32,0,space\n2,8,(63,0),0\n");
  EXPECT_EQ(out.trace, " 32  U1E          6300\n");
  out = Compile("*7,0,x\n1,2,3,1,4,1,5,6,7,1,8,1,1,9,0,0,10,1,0,11,0,0,0,1,0,020,0\n");
  EXPECT_EQ(out.trace, "  7  DU/*+-S1nAF.E           300\n");
}

TEST(ShapeCompiler, ShapesZeroAnd255AreStoredUninterpreted) {
  Compiled out = Compile("*0,4,User Font\n100,27,0,0\n12,0\n*255,1,x\n0,020\n*65,1,a\n0\n");
  ASSERT_EQ(out.records.size(), 3u);
  EXPECT_EQ(out.records[0].shapeBytes, (Bytes{100, 27, 0, 0, 12, 0}));  // no end command, no "12" complaint
  EXPECT_EQ(out.records[0].advance, 0);
  EXPECT_EQ(out.records[1].shapeBytes, (Bytes{0, 0x20}));
  EXPECT_EQ(out.records[1].advance, 0);
  EXPECT_EQ(out.trace, "  0  ......             0\n255  ..             0\n 65  E             0\n");
}

TEST(ShapeCompiler, LineStructure) {
  // A blank line right after the header is passed over; inside a body it is a 0 that ends the
  // shape, and the fetch after the end drops one token.
  Compiled out = Compile("*65,0,a\n\n020,\n\n030,040\n010,0\n");
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_EQ(out.records[0].shapeBytes, (Bytes{0x20, 0}));
  EXPECT_EQ(out.trace, " 65  .E           200\nline ignored\nline ignored\n");
  // A body spread over lines, with parentheses and blanks anywhere.
  out = Compile("*65,0,a\n2 , 0 2 0 ,\n(8,(1,\n2)),0\n");
  EXPECT_EQ(out.records[0].shapeBytes, (Bytes{2, 0x20, 8, 1, 2, 0}));
  // Lines outside a shape are ignored; the same text inside a body is read as bytes.
  out = Compile("Title\n*65,0,a\nTitle,0\n");
  EXPECT_EQ(out.records[0].shapeBytes, (Bytes{14, 0}));
  EXPECT_EQ(out.trace, "line ignored\n 65  unrecognized code\n.E             0\n");
}

TEST(ShapeCompiler, OnlyTheFirst132CharactersOfALineCount) {
  std::string longLine = std::string(130, ' ') + "1,2,0";  // blanks count before they are removed
  Compiled out = Compile("*65,0,a\n" + longLine + "\n020,0\n");
  EXPECT_EQ(out.records[0].shapeBytes, (Bytes{1, 0x20, 0}));
  // A line of the longest holds as many tokens as characters: each comma ends one, empty or not.
  out = Compile("*65,0,a\n2" + std::string(131, ',') + "\n");
  EXPECT_EQ(out.records[0].shapeBytes, (Bytes{2, 0}));
  EXPECT_EQ(out.trace, " 65  UE             0\nline ignored\n");
}

TEST(ShapeCompiler, HeaderLinesCloseShapes) {
  // Header after header: an empty record. A header inside a body closes the shape without an
  // end byte. Numbers and order are free, duplicates stay.
  Compiled out = Compile("*66,0,b\n*65,0,a\n020\n010,\n*65,0,again\n0\n");
  ASSERT_EQ(out.records.size(), 3u);
  EXPECT_EQ(out.records[0].charCode, 66);
  EXPECT_TRUE(out.records[0].shapeBytes.empty());
  EXPECT_EQ(out.records[1].shapeBytes, (Bytes{0x20, 0x10}));
  EXPECT_EQ(out.records[1].advance, 300);
  EXPECT_EQ(out.records[2].charCode, 65);
  EXPECT_EQ(out.trace, " 66               0\n 65  ..           300\n 65  E             0\n");
}

TEST(ShapeCompiler, CommandsCutOffByAHeaderLeaveTheHeaderIntact) {
  // An open displacement list, a displacement with its dx only, an arc with its radius only:
  // each ends at the header line, which then opens its shape.
  struct Case {
    const char* body;
    Bytes bytes;
  } cases[] = {
      {"9,(1,2),(3,4)", {9, 1, 2, 3, 4}},
      {"8,5", {8, 5}},
      {"10,5", {10}},  // radius and octant byte are stored only together
      {"11,0,128", {11, 0, 128}},
      {"3", {3}},
  };
  for (const auto& c : cases) {
    Compiled out = Compile(std::string("*65,0,a\n") + c.body + "\n*66,0,b\n020,0\n");
    ASSERT_EQ(out.records.size(), 2u) << c.body;
    EXPECT_EQ(out.records[0].shapeBytes, c.bytes) << c.body;
    EXPECT_EQ(out.records[1].charCode, 66) << c.body;
    EXPECT_EQ(out.records[1].shapeBytes, (Bytes{0x20, 0})) << c.body;
  }
}

TEST(ShapeCompiler, DisplacementListEndsWithTheInput) {
  Compiled out = Compile("*65,0,a\n9,(1,2),(3,-4)");
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_EQ(out.records[0].shapeBytes, (Bytes{9, 1, 2, 3, 0xFC}));
  EXPECT_EQ(out.records[0].advance, 400);
}

TEST(ShapeCompiler, PositionRingHasFourSlotsAndOutlivesTheShape) {
  // Saved in one shape, restored in the next.
  Compiled out = Compile("*65,0,a\n020,5,0\n*66,0,b\n6,010,0\n");
  EXPECT_EQ(out.records[1].advance, 300);
  // Five pushes wrap onto the first slot: the fifth value overwrites it.
  out = Compile("*65,0,a\n010,5,010,5,010,5,010,5,010,5,6,0\n");
  EXPECT_EQ(out.records[0].advance, 500);
  // Pops wrap the other way: after four pushes the fifth pop returns the last value again.
  out = Compile("*65,0,a\n010,5,010,5,010,5,010,5,6,6,6,6,6,0\n");
  EXPECT_EQ(out.records[0].advance, 400);
}

TEST(ShapeCompiler, TooLongShapesKeepTheirFirst2000Bytes) {
  std::string body;
  for (int i = 0; i < 2002; ++i) body += i % 20 == 19 ? "010,\n" : "010,";
  Compiled out = Compile("*65,0,a\n3,100,\n" + body + "0\n");
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_EQ(out.records[0].byteCount(), 2000);
  EXPECT_EQ(out.records[0].advance, 2002);  // the pen is still tracked for every byte read
}

TEST(ShapeCompiler, TooLongShapesAreReportedPerDroppedByte) {
  std::string body;
  for (int i = 0; i < 1999; ++i) body += i % 40 == 39 ? "1,\n" : "1,";
  Compiled out = Compile("*65,0,a\n" + body + "1,2,0\n");
  EXPECT_EQ(out.records[0].byteCount(), 2000);
  EXPECT_EQ(out.trace, " 65  " + std::string(1999, 'D') +
                           "Derror, character too long\nUerror, character too long\nE             0\n");
}

TEST(ShapeCompiler, AdvanceBeyondSixteenBitsIsHeldAtTheEdgeAndReported) {
  struct Case {
    const char* body;
    int advance;
  } cases[] = {
      {"4,255,0F0,0F0,0", 32767},
      {"4,255,0F8,0F8,0", -32768},
      {"4,255,\n4,255,\n4,255,\n4,255,\n4,255,\n4,255,\n4,255,\n4,255,\n4,255,\n4,255,\n4,255,\n"
       "4,255,\n4,255,\n4,255,\n4,255,\n4,255,\n4,255,\n010,018,0",
       0},  // an infinite scale makes the width meaningless
  };
  for (const auto& c : cases) {
    Compiled out = Compile(std::string("*65,0,a\n") + c.body + "\n");
    EXPECT_EQ(out.records[0].advance, c.advance) << c.body;
    EXPECT_NE(out.trace.find("advance out of range\n"), std::string::npos) << c.body;
  }
  Compiled fits = Compile("*65,0,a\n4,20,0F0,0\n");
  EXPECT_EQ(fits.records[0].advance, 30000);
  EXPECT_EQ(fits.trace.find("out of range"), std::string::npos);
}

TEST(ShapeCompiler, EmptyInputsGiveNoRecords) {
  EXPECT_TRUE(Compile("").records.empty());
  Compiled out = Compile("no header here\n\n");
  EXPECT_TRUE(out.records.empty());
  EXPECT_EQ(out.trace, "line ignored\nline ignored\n");
}

TEST(ShapeCompiler, HeaderAtTheVeryEndGivesAnEmptyRecord) {
  Compiled out = Compile("*65,0,a");
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_TRUE(out.records[0].shapeBytes.empty());
  EXPECT_EQ(out.trace, " 65               0\n");
}

}  // namespace
}  // namespace shpcomp
