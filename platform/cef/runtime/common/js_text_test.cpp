/*
 * Runs tables of input and expected output through the UTF-8 repair and the JSON string decoder.
 * The repair cases fix how many replacement characters each kind of malformed input yields, and
 * the decoder cases also check the length consumed.
 */
#include "platform/cef/runtime/common/js_text.h"

#include <gtest/gtest.h>

namespace cefrt {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(JsText, MalformedUtf8IsRepairedOnePartAtATime) {
  // Literals are split before a "b" because a hex escape would otherwise take it as another digit.
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // NUL is text
      {"gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80", "gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + kFffd + "b"},  // no lead byte
      {"a\x80\x80"
       "b",
       "a" + kFffd + kFffd + "b"},  // stray continuations
      {"a\xE2\x82"
       "b",
       "a" + kFffd + "b"},                                  // truncated: one part
      {"\xE2\x82", kFffd},                                  // truncated at the end
      {"\xC0\xAF", kFffd + kFffd},                          // overlong
      {"\xE0\x80\xAF", kFffd + kFffd + kFffd},              // overlong, three bytes
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // an encoded surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // past U+10FFFF
      {"\xF0\x9F\x98"
       "x",
       kFffd + "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RepairUtf8(c.in), c.out) << testing::PrintToString(c.in);
    // Ties the two functions together: text counts as well-formed exactly when repair leaves it
    // unchanged.
    EXPECT_EQ(IsWellFormedUtf8(c.in), c.in == c.out) << testing::PrintToString(c.in);
  }
}

TEST(JsText, JsonStringsDecodeToUtf8) {
  // In the last case the low half comes before the high one, so they do not pair and each is
  // replaced.
  const struct {
    const char* json;
    std::string out;
  } cases[] = {
      {R"("")", ""},
      {R"("a\"b\\c\/d\b\f\n\r\t")", "a\"b\\c/d\b\f\n\r\t"},
      {R"("x\u0000y")", std::string("x\0y", 3)},
      {"\"gr\xC3\xBC\xC3\x9F\"", "gr\xC3\xBC\xC3\x9F"},
      {R"("\u00e4\u20AC")", "\xC3\xA4\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // an escaped pair
      {R"("a\ud800b")", "a" + kFffd + "b"},       // unpaired surrogates
      {R"("\udc00\ud800")", kFffd + kFffd},
  };
  for (const auto& c : cases) {
    std::string out;
    size_t used = 0;
    ASSERT_TRUE(DecodeJsonString(c.json, out, &used)) << c.json;
    EXPECT_EQ(out, c.out) << c.json;
    // The length includes both quotes: the empty literal uses 2.
    EXPECT_EQ(used, std::string(c.json).size()) << c.json;
  }
  std::string out;
  // In turn: no text, no opening quote, no closing quote, an unknown escape, too few hex digits,
  // and a character that is not one.
  for (const char* bad : {"", "x", R"("open)", R"("\q")", R"("\u12")", R"("\u12G4")"})
    EXPECT_FALSE(DecodeJsonString(bad, out)) << bad;
}

}  // namespace
}  // namespace cefrt
