/*
 * Pins down how arguments are joined, trimmed and read, and which complaint wins when a line has
 * several faults.
 */
#include "platform/dos/command_line.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(CommandLine, TailJoinsArgumentsWithOneBlank) {
  const char* argv[] = {"SHPCOMP", "MY", "FONT ", "8"};
  // Of the two blanks before the 8, one belongs to "FONT " and the other joins the arguments.
  EXPECT_EQ(CommandTail(4, argv), "MY FONT  8");
  EXPECT_EQ(CommandTail(1, argv), "");
  EXPECT_EQ(Arguments(4, argv), (std::vector<std::string>{"MY", "FONT ", "8"}));
}

TEST(CommandLine, OnlyLeadingBlanksAreTrimmed) {
  EXPECT_EQ(TrimLeadingBlanks("   MY "), "MY ");
  EXPECT_EQ(TrimLeadingBlanks("   "), "");
  // A tab is not a blank here, so it stays and also shields what follows it.
  EXPECT_EQ(TrimLeadingBlanks("\tMY"), "\tMY");
}

TEST(CommandLine, ToolArgumentsReadInOrder) {
  // Names and taken options are compared for refused lines too, because what was read before the
  // complaint stays: "a b c" keeps a and b.
  struct Case {
    std::vector<std::string> args;
    std::string complaint;
    std::vector<std::string> names;
    std::string taken;  // option=value of each option handed over, in order
    bool help;
  } cases[] = {
      {{"a", "--x=1", "b"}, "", {"a", "b"}, "--x=1 ", false},
      {{"--x", "2", "--x=", "a"}, "", {"a"}, "--x=2 --x= ", false},
      {{"-", "--x", "-3"}, "", {"-"}, "--x=-3 ", false},  // "-" alone is a name; an option's value may start with "-"
      {{"a", "--x"}, "--x needs a value", {"a"}, "", false},
      {{"--y=1"}, "unknown option \"--y=1\"", {}, "", false},
      {{"-o"}, "unknown option \"-o\"", {}, "", false},
      {{"a", "b", "c", "--x=1"}, "one argument too many: \"c\"", {"a", "b"}, "", false},
      {{"a", ""}, "an empty name", {"a"}, "", false},
      {{"--x=bad", "--y"}, "no good: bad", {}, "--x=bad ", false},  // the first complaint counts
      {{"a", "--help", "--y", "c", "d"}, "", {"a"}, "", true},
      {{"-h"}, "", {}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    ToolArguments read;
    std::string taken;
    // With two names allowed, a third is refused before the option after it is looked at. After
    // "--help" the extra names and the unknown option raise no complaint, as reading has stopped.
    const std::string complaint =
        ReadToolArguments(c.args, {"--x"}, 2, read, [&](const std::string& option, const std::string& value) {
          // Recorded before the value is judged, so "--x=bad" appears in `taken` although its
          // complaint ends the reading.
          taken += option + "=" + value + " ";
          return value == "bad" ? "no good: " + value : std::string();
        });
    EXPECT_EQ(complaint, c.complaint);
    EXPECT_EQ(read.names, c.names);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(read.help, c.help);
  }
}

}  // namespace
}  // namespace dos
