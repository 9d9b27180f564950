// What the page driver reads and writes: the browser's and the page's answers (JSON), base64 and
// JSON text.
#include "examples/cad_host/page_driver.h"

#include <gtest/gtest.h>

namespace {

// Padding may be left off, but surplus padding, a blank, a character outside the alphabet or a
// lone character makes the decoder refuse the whole text.
TEST(PageDriver, Base64AndJsonText) {
  struct Case {
    const char* text;
    bool ok;
    std::string bytes;
  };
  // "Zm9vYg" has six characters of 6 bits, 36 in all: four bytes with 4 bits left over. "Z" has
  // only 6 bits, less than one byte, so it is refused. The "/+8A" case gives its length, 3,
  // because its last byte is zero and would otherwise end the string early.
  for (const Case& c :
       {Case{"", true, ""}, Case{"Zg==", true, "f"}, Case{"Zm8=", true, "fo"}, Case{"Zm9v", true, "foo"},
        Case{"Zm9vYg", true, "foob"}, Case{"/+8A", true, std::string("\xff\xef\x00", 3)}, Case{"Zm9v!", false, ""},
        Case{"Z", false, ""}, Case{"Zg===", false, ""}, Case{"Zm 9v", false, ""}}) {
    std::string bytes;
    EXPECT_EQ(DecodeBase64(c.text, bytes), c.ok) << c.text;
    // After a refusal the content of `bytes` is left open here; only the return value counts.
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
  EXPECT_EQ(JsonQuote("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
}

// A string is found where the answer's structure puts it, not wherever its text appears.
TEST(PageDriver, AStringIsReadFromItsPlaceInTheAnswer) {
  struct Case {
    const char* json;
    bool found;
    std::string value;
  };
  // The path is followed from the outermost object, one member name per level.
  const std::initializer_list<const char*> value = {"result", "value"};
  for (const Case& c : {
           Case{R"({"result":{"type":"string","value":"{\"id\":3}"}})", true, R"({"id":3})"},
           Case{R"({ "result" : { "value" : "caf\u00e9 \"x\"" , "type":"string"} })", true, "caf\xc3\xa9 \"x\""},
           // The text of a member, but not the member.
           Case{R"({"result":{"type":"string","description":"\"value\":\"no\""}})", false, ""},
           Case{R"({"other":{"value":"no"},"result":{"type":"undefined"}})", false, ""},
           Case{R"({"result":{"type":"object","value":{"id":3}}})", false, ""},
           Case{R"({"result":{"type":"number","value":3}})", false, ""},
           Case{R"({"result":"value"})", false, ""},
           Case{R"(["result"])", false, ""},
           Case{R"({"result":{"value":"cut)", false, ""},
           Case{"no answer from the browser in time", false, ""},
           Case{"", false, ""},
       }) {
    // The marker shows that a failed read leaves the caller's string as it was.
    std::string read = "before";
    EXPECT_EQ(JsonStringAt(c.json, value, read), c.found) << c.json;
    EXPECT_EQ(read, c.found ? c.value : "before") << c.json;
  }
  std::string data;
  // A path of one name reads a top-level member; the base64 in it is handed over undecoded.
  EXPECT_TRUE(JsonStringAt(R"({"data":"iVBORw0K"})", {"data"}, data));
  EXPECT_EQ(data, "iVBORw0K");
}

TEST(PageDriver, ThePagesWordOnAnInput) {
  // Where `ok` is false, `id` and `box` are only fillers and are not compared.
  struct Case {
    const char* json;
    bool ok;
    int id;
    InputReply::Box box;
  };
  // A missing box, an empty one and a null one are three different answers. An id must be a whole
  // number above 0 that fits an int, so 2147483647 passes and 2147483648 does not. A box needs
  // exactly four finite numbers: 1e999 is too large for a double, and a third number of 0 is
  // refused too.
  for (const Case& c : {
           Case{R"({"id":7})", true, 7, InputReply::kNoWord},
           Case{R"({"id":7,"box":[10,20.5,300,40]})", true, 7, InputReply::kShown},
           Case{R"({"id":7,"box":[]})", true, 7, InputReply::kNotShown},
           Case{R"({"id":7,"box":null})", true, 7, InputReply::kNoElement},
           Case{R"({"id":2147483647})", true, 2147483647, InputReply::kNoWord},
           // Not the page driver's word.
           Case{R"({"box":[1,2,3,4]})", false, 0, InputReply::kNoWord},
           Case{R"({"id":"7"})", false, 0, InputReply::kNoWord},
           Case{R"({"id":7.5})", false, 0, InputReply::kNoWord},
           Case{R"({"id":0})", false, 0, InputReply::kNoWord},
           Case{R"({"id":2147483648})", false, 0, InputReply::kNoWord},
           Case{R"({"id":7,"box":[1,2,3]})", false, 0, InputReply::kNoWord},
           Case{R"({"id":7,"box":[1,2,3,4,5]})", false, 0, InputReply::kNoWord},
           Case{R"({"id":7,"box":[1,2,"3",4]})", false, 0, InputReply::kNoWord},
           Case{R"({"id":7,"box":[1,2,0,4]})", false, 0, InputReply::kNoWord},
           Case{R"({"id":7,"box":[1,2,3,1e999]})", false, 0, InputReply::kNoWord},
           Case{R"({"id":7,"box":{"left":1}})", false, 0, InputReply::kNoWord},
           Case{R"([7])", false, 0, InputReply::kNoWord},
           Case{"7", false, 0, InputReply::kNoWord},
           Case{"", false, 0, InputReply::kNoWord},
       }) {
    // A fresh reply for each case keeps an earlier box from passing as this one's.
    InputReply reply;
    ASSERT_EQ(ReadInputReply(c.json, reply), c.ok) << c.json;
    if (!c.ok) continue;
    EXPECT_EQ(reply.id, c.id) << c.json;
    EXPECT_EQ(reply.box, c.box) << c.json;
  }
  InputReply reply;
  // Whether the input goes into a frame of the page's own.
  ASSERT_TRUE(ReadInputReply(R"({"id":1,"box":[10,20.5,300,40],"frame":true})", reply));
  EXPECT_TRUE(reply.frame);
  // The reply still holds true from the call before, so this read has to overwrite it.
  ASSERT_TRUE(ReadInputReply(R"({"id":1,"frame":false})", reply));
  EXPECT_FALSE(reply.frame);
  // Only a JSON boolean will do; a 1 makes the whole reply fail, although its id is valid.
  EXPECT_FALSE(ReadInputReply(R"({"id":1,"frame":1})", reply));
  ASSERT_TRUE(ReadInputReply(R"({"id":1,"box":[10,20.5,300,40]})", reply));
  EXPECT_FALSE(reply.frame);
  EXPECT_EQ(reply.rect[0], 10);
  // 20.5 is exact in binary, so comparing for equality holds.
  EXPECT_EQ(reply.rect[1], 20.5);
  EXPECT_EQ(reply.rect[2], 300);
  EXPECT_EQ(reply.rect[3], 40);
}

}  // namespace
