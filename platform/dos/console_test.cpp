#include "platform/dos/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace dos {
namespace {

// A console over a fixed input text, collecting what it shows.
struct Fixture {
  explicit Fixture(const std::string& input, ConsoleOptions options = {})
      : in(Feed(input)), console(in, [this](std::string_view t) { shown.append(t); }, options) {}
  ~Fixture() { std::fclose(in); }
  static std::FILE* Feed(const std::string& input) {
    std::FILE* f = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), f);
    std::rewind(f);
    return f;
  }
  std::FILE* in;
  std::string shown;
  TextConsole console;
};

TEST(TextConsole, TranscriptWithoutTerminalKeepsRowsAsLines) {
  Fixture f("");
  f.console.ClearScreen();
  f.console.GotoXY(20, 1);
  f.console.Write("Dateiname: ");
  f.console.GotoXY(1, 3);
  f.console.Write("x");
  f.console.GotoXY(5, 3);  // to the right on the same row: blanks
  f.console.Write("y");
  f.console.GotoXY(2, 3);  // back on the same row: a new line
  f.console.Write("z");
  f.console.ClearScreen();
  f.console.Write("end");
  f.console.Flush();
  EXPECT_EQ(f.shown, std::string(19, ' ') + "Dateiname: \nx   y\n z\nend");
  EXPECT_EQ(f.console.column(), 4);
  EXPECT_EQ(f.console.row(), 1);
}

TEST(TextConsole, TerminalGetsEscapeSequences) {
  Fixture f("", {.ansi = true});
  f.console.ClearScreen();
  f.console.GotoXY(24, 12);
  f.console.Write("7");
  f.console.GotoXY(200, 0);  // clamped to the screen
  f.console.Flush();
  EXPECT_EQ(f.shown, "\x1b[2J\x1b[H\x1b[12;24H7\x1b[1;80H");
}

TEST(TextConsole, ReadLineKeepsTheFirstCharactersAndShowsPipedInput) {
  Fixture f("FONTNAME-LONGER\r\nsecond\nlast", {.echoInput = true});
  std::string line;
  f.console.Write("Name: ");
  ASSERT_TRUE(f.console.ReadLine(line, 8));
  EXPECT_EQ(line, "FONTNAME");
  ASSERT_TRUE(f.console.ReadLine(line, 80));
  EXPECT_EQ(line, "second");
  ASSERT_TRUE(f.console.ReadLine(line, 80));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(f.console.ReadLine(line, 80));
  EXPECT_EQ(line, "");
  EXPECT_EQ(f.shown, "Name: FONTNAME\nsecond\nlast\n\n");
}

TEST(TextConsole, CarriageReturnCountsOnlyBeforeLineFeed) {
  Fixture f("a\rb\r\n");
  std::string line;
  ASSERT_TRUE(f.console.ReadLine(line, 80));
  EXPECT_EQ(line, "a\rb");
}

}  // namespace
}  // namespace dos
