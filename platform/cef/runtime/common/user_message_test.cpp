// Process messages as the engine's user messages: both sizes round trip, and a memfd that is not
// sealed, or not of the size named, is refused rather than mapped (a web process is not trusted
// to leave it alone).
#include "platform/cef/runtime/common/user_message.h"

#include <gio/gunixfdlist.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include "platform/cef/runtime/common/values.h"
#include "platform/cef/runtime/common/wire.h"

namespace {

using cefrt::PackProcessMessage;
using cefrt::UnpackProcessMessage;

CefRefPtr<CefProcessMessage> Scene(size_t size) {
  CefRefPtr<CefProcessMessage> m = cefrt::NewMessage("TCefV8HandlerThreeJsFrame.loadSceneFromBinaryData");
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
  m->GetArgumentList()->SetBinary(0, new cefrt::BinaryValue(bytes.data(), bytes.size()));
  m->GetArgumentList()->SetString(1, "stl");
  return m;
}

// A scene followed by many small entries, which together are larger than any one of them.
CefRefPtr<CefProcessMessage> SceneWithParts(size_t size) {
  CefRefPtr<CefProcessMessage> m = Scene(size);
  CefRefPtr<CefListValue> parts = new cefrt::ListValue();
  for (int i = 0; i < 3000; ++i) parts->SetString(i, "part " + std::to_string(i) + std::string(i % 97, 'x'));
  m->GetArgumentList()->SetList(2, parts);
  return m;
}

// A user message as the receiver gets it (the sender's floating reference taken).
WebKitUserMessage* Held(WebKitUserMessage* m) { return m ? WEBKIT_USER_MESSAGE(g_object_ref_sink(m)) : nullptr; }

TEST(UserMessage, SmallAndLargeMessagesRoundTrip) {
  struct Case {
    CefRefPtr<CefProcessMessage> sent;
    bool inMemfd;
  };
  for (const Case& c : {Case{Scene(10), false}, Case{SceneWithParts(10), true},
                        Case{SceneWithParts(cefrt::kMemfdThreshold * 3), true}, Case{SceneWithParts(5u << 20), true}}) {
    const CefRefPtr<CefProcessMessage>& sent = c.sent;
    const size_t size = sent->GetArgumentList()->GetBinary(0)->GetSize();
    // From the browser: no frame; from a page: the id of the frame that sent it travels along.
    const char* frames[] = {"", "", "4-7"};
    int k = 0;
    for (WebKitUserMessage* packed :
         {Held(PackProcessMessage(sent.get())), Held(PackProcessMessage(cefrt::ToWire(sent.get()))),
          Held(PackProcessMessage(cefrt::ToWire(sent.get()), "4-7"))}) {
      const char* expected = frames[k++];
      ASSERT_NE(packed, nullptr);
      EXPECT_EQ(webkit_user_message_get_fd_list(packed) != nullptr, c.inMemfd) << size;
      EXPECT_TRUE(cefrt::IsProcessMessage(packed));
      std::string frameId = "none";
      CefRefPtr<CefProcessMessage> received = UnpackProcessMessage(packed, &frameId);
      g_object_unref(packed);  // a binary stays readable after the message that carried it is gone
      ASSERT_NE(received, nullptr) << size;
      EXPECT_EQ(received->GetName(), sent->GetName());
      EXPECT_TRUE(received->GetArgumentList()->IsEqual(sent->GetArgumentList())) << size;
      EXPECT_EQ(frameId, expected);
    }
  }
}

// A memfd with the wire form of `wire`, with `seals` added and `size` named in the message.
WebKitUserMessage* InMemfd(const std::string& wire, int seals, guint64 size) {
  int fd = memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0 || write(fd, wire.data(), wire.size()) != static_cast<ssize_t>(wire.size())) return nullptr;
  if (seals) fcntl(fd, F_ADD_SEALS, seals);
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);
  WebKitUserMessage* m =
      webkit_user_message_new_with_fd_list(cefrt::kProcessMessageName, g_variant_new_uint64(size), fds);
  g_object_unref(fds);
  return Held(m);
}

// What a frame is travels once, malformed UTF-8 repaired; a name that only begins like a process
// message's is none.
TEST(UserMessage, AFramesDescriptionRoundTrips) {
  WebKitUserMessage* packed = Held(cefrt::PackFrameInfo({"4-7", "data:text/html,<b>\xff", "null", false}));
  cefrt::FrameInfo frame{"none", "", "", true};
  ASSERT_TRUE(cefrt::UnpackFrameInfo(packed, frame));
  g_object_unref(packed);
  EXPECT_EQ(frame.frameId, "4-7");
  EXPECT_EQ(frame.url, "data:text/html,<b>\xEF\xBF\xBD");
  EXPECT_EQ(frame.origin, "null");
  EXPECT_FALSE(frame.isMain);
  WebKitUserMessage* other = Held(webkit_user_message_new("cef.messages", nullptr));
  EXPECT_FALSE(cefrt::IsProcessMessage(other));
  EXPECT_FALSE(cefrt::UnpackFrameInfo(other, frame));
  g_object_unref(other);
}

// A console line keeps all of its text, NUL characters too; what is not UTF-8 becomes U+FFFD.
TEST(UserMessage, AConsoleLineRoundTripsWhole) {
  struct Case {
    std::string text, source;
    std::string expectedText, expectedSource;
  };
  for (const Case& c :
       {Case{std::string("a\0b\0", 4), "app://ui/p.html", std::string("a\0b\0", 4), "app://ui/p.html"},
        Case{"", "", "", ""}, Case{"bad \xFF", "app://ui/\xC3", "bad \xEF\xBF\xBD", "app://ui/\xEF\xBF\xBD"}}) {
    WebKitUserMessage* m = Held(cefrt::PackConsoleMessage(LOGSEVERITY_WARNING, c.text, c.source, 12));
    int level = 0, line = 0;
    std::string text, source;
    ASSERT_TRUE(cefrt::UnpackConsoleMessage(m, level, text, source, line));
    EXPECT_EQ(level, LOGSEVERITY_WARNING);
    EXPECT_EQ(text, c.expectedText);
    EXPECT_EQ(source, c.expectedSource);
    EXPECT_EQ(line, 12);
    g_object_unref(m);
  }
}

// The browser's count of taken messages reads back; any other message, or one of that name with
// other parameters (it comes from another process), counts none.
TEST(UserMessage, ATakenCountRoundTrips) {
  for (std::uint32_t count : {1u, 256u, 4000000000u}) {
    WebKitUserMessage* m = Held(cefrt::PackTaken(count));
    EXPECT_EQ(cefrt::UnpackTaken(m), count);
    g_object_unref(m);
  }
  WebKitUserMessage* console = Held(cefrt::PackConsoleMessage(LOGSEVERITY_INFO, "cef.taken", "", 0));
  WebKitUserMessage* wrongType = Held(webkit_user_message_new(cefrt::kTakenMessageName, g_variant_new_string("9")));
  WebKitUserMessage* bare = Held(webkit_user_message_new(cefrt::kTakenMessageName, nullptr));
  for (WebKitUserMessage* m : {console, wrongType, bare}) {
    EXPECT_EQ(cefrt::UnpackTaken(m), 0u);
    g_object_unref(m);
  }
}

TEST(UserMessage, AMemfdThatCouldChangeOrLiesAboutItsSizeIsRefused) {
  const std::string wire = cefrt::ToWire(Scene(100000).get());
  const int all = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
  struct Case {
    int seals;
    guint64 size;
    bool taken;
  };
  for (const Case& c :
       {Case{all, wire.size(), true}, Case{0, wire.size(), false}, Case{F_SEAL_GROW | F_SEAL_WRITE, wire.size(), false},
        Case{all, wire.size() + 1, false}, Case{all, wire.size() - 1, false}, Case{all, 0, false}}) {
    WebKitUserMessage* m = InMemfd(wire, c.seals, c.size);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(UnpackProcessMessage(m) != nullptr, c.taken) << c.seals << " " << c.size;
    g_object_unref(m);
  }
  WebKitUserMessage* other = Held(webkit_user_message_new("something.else", nullptr));
  EXPECT_EQ(UnpackProcessMessage(other), nullptr);
  g_object_unref(other);
}

}  // namespace
