/*
 * Checks ranges, dates and entity tags on fixed texts and numbers, without opening a file. The
 * cases stand in tables or lists run by one loop each, and a failure prints the input it came
 * from. Dates go both ways from the same row, so writing and reading must agree on each.
 */
#include "webhost/scheme/app_http.h"

#include <gtest/gtest.h>

namespace mvcef {
namespace {

TEST(ParseRange, OneRangeOfBytesInEachForm) {
  constexpr std::uint64_t kSize = 1000;
  struct Case {
    const char* header;
    ByteRange::Kind kind;
    std::uint64_t first, last;
  } cases[] = {
      {"bytes=0-99", ByteRange::kPart, 0, 99},
      {"bytes=900-", ByteRange::kPart, 900, 999},
      {"bytes=-100", ByteRange::kPart, 900, 999},
      {"bytes=-5000", ByteRange::kPart, 0, 999},  // more than there is: all of it
      {"bytes=990-5000", ByteRange::kPart, 990, 999},
      {" bytes=5-5 ", ByteRange::kPart, 5, 5},
      {"bytes=1000-", ByteRange::kUnsatisfiable, 0, 0},
      {"bytes=1000-1001", ByteRange::kUnsatisfiable, 0, 0},
      {"bytes=-0", ByteRange::kUnsatisfiable, 0, 0},
      {"", ByteRange::kWhole, 0, 0},
      {"bytes=5-1", ByteRange::kWhole, 0, 0},  // malformed ones are ignored
      {"bytes=0-1,5-9", ByteRange::kWhole, 0, 0},
      {"items=0-1", ByteRange::kWhole, 0, 0},
      {"bytes=x-1", ByteRange::kWhole, 0, 0},
      {"bytes=+1-2", ByteRange::kWhole, 0, 0},
      {"bytes=-", ByteRange::kWhole, 0, 0},
      {"bytes=18446744073709551616-", ByteRange::kWhole, 0, 0},
  };
  for (const Case& c : cases) {
    const ByteRange r = ParseRange(c.header, kSize);
    EXPECT_EQ(r.kind, c.kind) << c.header;
    // Bounds mean something only for a part; the zeros in the other rows are not compared.
    if (c.kind == ByteRange::kPart) {
      EXPECT_EQ(std::make_pair(r.first, r.last), std::make_pair(c.first, c.last)) << c.header;
    }
  }
  EXPECT_EQ(ParseRange("bytes=0-", 0).kind, ByteRange::kUnsatisfiable);  // nothing in an empty file
  // Near the end of a file of 4 GiB and more.
  const ByteRange far = ParseRange("bytes=4294967290-", 4294967300ULL);
  // The range straddles 2^32 (4294967296): it starts 6 below and ends 3 above, so bounds kept in
  // 32 bits would turn the last byte into 3.
  EXPECT_EQ(far.kind, ByteRange::kPart);
  EXPECT_EQ(far.first, 4294967290ULL);
  EXPECT_EQ(far.last, 4294967299ULL);
}

TEST(HttpDate, WrittenAndReadBack) {
  // 29 Feb 2000 is the last day of a year counted from March, in a century year that has a leap
  // day; -1 needs rounding down to the day before 1970.
  struct Case {
    std::int64_t seconds;
    const char* text;
  } cases[] = {{0, "Thu, 01 Jan 1970 00:00:00 GMT"},
               {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
               {951782400, "Tue, 29 Feb 2000 00:00:00 GMT"},
               {1797325200, "Tue, 15 Dec 2026 09:00:00 GMT"},
               {-1, "Wed, 31 Dec 1969 23:59:59 GMT"}};
  for (const Case& c : cases) {
    EXPECT_EQ(HttpDate(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(ParseHttpDate(c.text), c.seconds) << c.text;
  }
  // The first three fail by their length. The others have the right 29 characters and fail by the
  // zone, the month's name and the hour.
  for (const char* bad :
       {"", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", "Sun, 06 Nov 1994 08:49:37 UTC",
        "Sun, 06 Foo 1994 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT"})
    EXPECT_EQ(ParseHttpDate(bad), std::nullopt) << bad;
}

TEST(EntityTag, NamesTheVersionAndMatchesItsLists) {
  const std::string tag = EntityTag(500, 0x18a2b3c4d5e6f708LL);
  EXPECT_EQ(tag, "\"1f4-18a2b3c4d5e6f708\"");
  // One byte or one nanosecond more must give another tag.
  EXPECT_NE(EntityTag(501, 0x18a2b3c4d5e6f708LL), tag);
  EXPECT_NE(EntityTag(500, 0x18a2b3c4d5e6f709LL), tag);
  for (const std::string& list : {tag, std::string("*"), "\"x\", " + tag, "W/" + tag, " \"x\" ,W/" + tag + " "})
    EXPECT_TRUE(TagListMatches(list, tag)) << list;
  // "1f4" is only the size part of the tag: the whole tag has to match, not its beginning.
  for (const std::string& list : {std::string(), std::string("\"x\""), std::string("\"1f4\""), std::string(",")})
    EXPECT_FALSE(TagListMatches(list, tag)) << list;
}

}  // namespace
}  // namespace mvcef
