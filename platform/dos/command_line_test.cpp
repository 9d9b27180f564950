#include "platform/dos/command_line.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(CommandLine, TailJoinsArgumentsWithOneBlank) {
  const char* argv[] = {"SHPCOMP", "MY", "FONT ", "8"};
  EXPECT_EQ(CommandTail(4, argv), "MY FONT  8");
  EXPECT_EQ(CommandTail(1, argv), "");
  EXPECT_EQ(Arguments(4, argv), (std::vector<std::string>{"MY", "FONT ", "8"}));
}

TEST(CommandLine, OnlyLeadingBlanksAreTrimmed) {
  EXPECT_EQ(TrimLeadingBlanks("   MY "), "MY ");
  EXPECT_EQ(TrimLeadingBlanks("   "), "");
  EXPECT_EQ(TrimLeadingBlanks("\tMY"), "\tMY");
}

}  // namespace
}  // namespace dos
