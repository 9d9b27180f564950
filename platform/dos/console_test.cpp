#include "platform/dos/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace dos {
namespace {

// A console over a fixed input text, collecting what it shows.
struct Fixture {
  explicit Fixture(const std::string& input, ConsoleOptions options = {})
      : in(Feed(input)),
        console(
            in, [this](std::string_view t) { shown.append(t); }, options) {}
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

// On a terminal the user's Enter is echoed by the terminal itself; the end of the input
// (Ctrl-D) is not, so the console ends the prompt's line, and what follows starts on a new line.
TEST(TextConsole, EndOfInputOnATerminalEndsThePromptsLine) {
  struct Case {
    std::string input;
    std::string shown;
  } cases[] = {
      {"3\n", "Value: "},         // the terminal showed the Enter
      {"", "Value: \nrefused"},   // Ctrl-D at the prompt
      {"3", "Value: \nrefused"},  // typed, then Ctrl-D
  };
  for (const auto& c : cases) {
    Fixture f(c.input, {.ansi = true});
    std::string line;
    f.console.Write("Value: ");
    f.console.ReadLine(line, 80);
    EXPECT_TRUE(f.console.AtLineStart());
    if (c.input.empty() || c.input.back() != '\n') f.console.Write("refused");
    f.console.Flush();
    EXPECT_EQ(f.shown, c.shown) << c.input;
  }
}

TEST(TextConsole, EndLineOnlyWhenSomethingStandsOnTheLine) {
  Fixture f("");
  f.console.EndLine();  // nothing written yet
  f.console.Write("80  ");
  EXPECT_FALSE(f.console.AtLineStart());
  f.console.EndLine();
  EXPECT_TRUE(f.console.AtLineStart());
  f.console.EndLine();
  f.console.GotoXY(24, 12);
  f.console.EndLine();
  f.console.Flush();
  EXPECT_EQ(f.shown, "80  \n" + std::string(23, ' ') + "\n");
}

TEST(TextConsole, CarriageReturnCountsOnlyBeforeLineFeed) {
  Fixture f("a\rb\r\n");
  std::string line;
  ASSERT_TRUE(f.console.ReadLine(line, 80));
  EXPECT_EQ(line, "a\rb");
}

// A console that takes calls: what the text console's own output becomes on it.
struct RecordedScreen : ScreenCalls {
  std::string calls;
  void Text(std::string_view text) override { calls += "[" + std::string(text) + "]"; }
  void ClearScreen() override { calls += "clear "; }
  void MoveTo(int column, int row) override {
    calls += "to " + std::to_string(column) + "," + std::to_string(row) + " ";
  }
};

TEST(PlayOnScreen, TheTextConsolesSequencesBecomeCalls) {
  Fixture f("", ConsoleOptions{.ansi = true});
  f.console.ClearScreen();
  f.console.GotoXY(20, 1);
  f.console.Write("Dateiname: ");
  f.console.GotoXY(80, 25);
  f.console.Write("x\n");
  f.console.Flush();
  RecordedScreen screen;
  PlayOnScreen(f.shown, screen);
  EXPECT_EQ(screen.calls, "clear to 1,1 to 20,1 [Dateiname: ]to 80,25 [x\n]");
}

TEST(PlayOnScreen, OtherAndUnfinishedSequences) {
  struct Case {
    std::string output;
    std::string calls;
  } cases[] = {
      {"a\x1b[Hb", "[a]to 1,1 [b]"},
      {"\x1b[;5H", "to 5,1 "},
      {"\x1b[0;0H", "to 1,1 "},
      {"\x1b[1mbold\x1b[0m", "[bold]"},  // not the console's own: dropped
      {"a\x1b", "[a]"},
      {"a\x1b[12", "[a]"},
      {"\x1bxy", "[xy]"},
      {"\x1b[99999999;3H", "to 3,1 "},  // an absurd row is not trusted
  };
  for (const auto& c : cases) {
    RecordedScreen screen;
    PlayOnScreen(c.output, screen);
    EXPECT_EQ(screen.calls, c.calls) << c.output;
  }
}

}  // namespace
}  // namespace dos
