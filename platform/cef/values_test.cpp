// Lists, binaries and process messages, and their wire form between processes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/cef/cef_wire.h"

namespace {

// The list from GetArgumentList is the message's own, so filling it through args fills the
// message. The next two tests read the entries by position, so reordering them means changing the
// expected kinds and indexes there.
CefRefPtr<CefProcessMessage> Sample() {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("TCefV8HandlerThreeJsFrame.setVisibilityByName");
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  CefRefPtr<CefListValue> names = CefListValue::Create();
  names->SetString(0, "a");
  names->SetString(1, "\xc3\xa4");
  CefRefPtr<CefListValue> deeper = CefListValue::Create();
  deeper->SetDouble(0, -0.5);
  names->SetList(2, deeper);
  args->SetList(0, names);
  args->SetBool(1, true);
  args->SetInt(2, INT32_MIN);
  args->SetDouble(3, 1e300);
  args->SetNull(4);
  const unsigned char bytes[] = {0, 255, 7, 0};
  args->SetBinary(5, CefBinaryValue::Create(bytes, sizeof bytes));
  args->SetBinary(6, CefBinaryValue::Create(nullptr, 0));
  // The explicit length keeps the text after the zero byte: 3 + 1 + 6 = 10. Built from the bare
  // literal, the string would end at 3.
  args->SetString(7, std::string("nul\0inside", 10));
  return message;
}

TEST(ListValue, GettersFollowTheEntryKind) {
  CefRefPtr<CefListValue> args = Sample()->GetArgumentList();
  ASSERT_EQ(args->GetSize(), 8u);
  const CefValueType kinds[] = {VTYPE_LIST, VTYPE_BOOL,   VTYPE_INT,    VTYPE_DOUBLE,
                                VTYPE_NULL, VTYPE_BINARY, VTYPE_BINARY, VTYPE_STRING};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(args->GetType(i), kinds[i]) << i;
  EXPECT_EQ(args->GetType(8), VTYPE_INVALID);
  // A getter of another kind gives that kind's empty value.
  EXPECT_EQ(args->GetString(1).ToString(), "");
  EXPECT_EQ(args->GetInt(0), 0);
  EXPECT_EQ(args->GetBinary(7), nullptr);
  EXPECT_EQ(args->GetList(5), nullptr);
  EXPECT_DOUBLE_EQ(args->GetDouble(2), double(INT32_MIN));  // ints read as numbers
  EXPECT_EQ(args->GetList(0)->GetString(1).ToString(), "\xc3\xa4");
  // Setting past the end fills with nulls; a list may not come to hold itself.
  CefRefPtr<CefListValue> list = CefListValue::Create();
  EXPECT_TRUE(list->SetInt(2, 5));
  EXPECT_EQ(list->GetType(0), VTYPE_NULL);
  CefRefPtr<CefListValue> inner = CefListValue::Create();
  EXPECT_TRUE(list->SetList(0, inner));
  // inner already sits in list, so this would close a loop through two lists; the next line tries
  // the one-step loop. Both must be refused by returning false.
  EXPECT_FALSE(inner->SetList(0, list));
  EXPECT_FALSE(list->SetList(1, list));
  EXPECT_FALSE(list->SetBinary(1, nullptr));
}

TEST(Wire, MessagesSurviveTheWireForm) {
  CefRefPtr<CefProcessMessage> message = Sample();
  std::string wire = CefProcessMessageToWire(message);
  ASSERT_FALSE(wire.empty());
  CefRefPtr<CefProcessMessage> back = CefProcessMessageFromWire(wire.data(), wire.size());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetName(), message->GetName());
  CefRefPtr<CefListValue> args = back->GetArgumentList();
  EXPECT_TRUE(args->IsEqual(message->GetArgumentList()));
  EXPECT_EQ(args->GetInt(2), INT32_MIN);
  EXPECT_EQ(args->GetString(7).length(), 10u);
  CefRefPtr<CefBinaryValue> binary = args->GetBinary(5);
  ASSERT_EQ(binary->GetSize(), 4u);
  unsigned char out[8] = {};
  // Reading from offset 1 of the four bytes 0, 255, 7, 0 leaves three to copy, although out has
  // room for eight, and 255 lands first.
  EXPECT_EQ(binary->GetData(out, sizeof out, 1), 3u);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(args->GetBinary(6)->GetSize(), 0u);
  EXPECT_DOUBLE_EQ(args->GetList(0)->GetList(2)->GetDouble(0), -0.5);
  // A large binary goes whole.
  std::string big(3 << 20, 'x');
  CefRefPtr<CefProcessMessage> large = CefProcessMessage::Create("big");
  large->GetArgumentList()->SetBinary(0, CefBinaryValue::Create(big.data(), big.size()));
  wire = CefProcessMessageToWire(large);
  back = CefProcessMessageFromWire(wire.data(), wire.size());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetArgumentList()->GetBinary(0)->GetSize(), big.size());
}

TEST(Wire, MalformedInputIsRefused) {
  const std::string good = CefProcessMessageToWire(Sample());
  ASSERT_FALSE(good.empty());
  // Every cut short form is refused, and so is anything after a complete message.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_EQ(CefProcessMessageFromWire(good.data(), n), nullptr) << "cut at " << n;
  EXPECT_EQ(CefProcessMessageFromWire((good + "x").data(), good.size() + 1), nullptr);
  EXPECT_EQ(CefProcessMessageFromWire(nullptr, 0), nullptr);

  // Frames a hand-written list: four magic bytes, version byte 1, the name length 1 as four bytes
  // with the lowest first, the name n, then the list. Lengths are passed to std::string because
  // the literals contain zero bytes.
  auto messageWith = [](const std::string& list) {
    return std::string("MVPM\x01", 5) + std::string("\x01\0\0\0n", 5) + list;
  };
  // A list is a four-byte count, then a kind byte and value for each entry: the bool row is count
  // 1, kind 2, value 2. The string row claims 0x7fffffff bytes and supplies three; its literal is
  // split so that abc is not read as part of the hex escape.
  const struct {
    const char* what;
    std::string wire;
  } bad[] = {
      {"wrong magic", "MVPX\x01" + good.substr(5)},
      {"wrong version", "MVPM\x02" + good.substr(5)},
      {"unknown kind", messageWith(std::string("\x01\0\0\0\x63", 5))},
      {"dictionary", messageWith(std::string("\x01\0\0\0\x07", 5))},
      {"bool that is not 0 or 1", messageWith(std::string("\x01\0\0\0\x02\x02", 6))},
      {"count beyond the bytes", messageWith(std::string("\xff\xff\xff\xff\x01", 5))},
      {"string longer than the bytes", messageWith(std::string("\x01\0\0\0\x05\xff\xff\xff\x7f"
                                                               "abc",
                                                               12))},
      {"name longer than the bytes", std::string("MVPM\x01\xff\0\0\0n", 10)},
  };
  for (const auto& b : bad) EXPECT_EQ(CefProcessMessageFromWire(b.wire.data(), b.wire.size()), nullptr) << b.what;
  // If the frame itself were malformed, the rows built with messageWith would be refused whatever
  // their list held, so an empty list must get through.
  const std::string emptyList = messageWith(std::string("\0\0\0\0", 4));  // the frame the cases share
  EXPECT_NE(CefProcessMessageFromWire(emptyList.data(), emptyList.size()), nullptr);

  // Nesting beyond the limit: refused both ways, never a deep recursion.
  std::string deep;
  // Each round opens a list whose single entry is another list, kind 8, and the empty list added
  // afterwards ends the chain. With a limit of 2 that makes three rounds and four lists in all.
  for (int i = 0; i <= kMaxWireDepth; ++i) deep += std::string("\x01\0\0\0\x08", 5);
  deep += std::string("\0\0\0\0", 4);
  std::string tooDeep = messageWith(deep);
  EXPECT_EQ(CefProcessMessageFromWire(tooDeep.data(), tooDeep.size()), nullptr);
  CefRefPtr<CefProcessMessage> nested = CefProcessMessage::Create("n");
  CefRefPtr<CefListValue> list = nested->GetArgumentList();
  for (int i = 0; i <= kMaxWireDepth; ++i) {
    CefRefPtr<CefListValue> inner = CefListValue::Create();
    // inner goes in while still empty and is filled in the next round, so the chain deepens only
    // because the stored list and inner share their contents.
    list->SetList(0, inner);
    list = inner;
  }
  EXPECT_TRUE(CefProcessMessageToWire(nested).empty());
}

}  // namespace
