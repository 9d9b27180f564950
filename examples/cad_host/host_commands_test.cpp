// The command language of cad_host: what a line becomes, and the entries of a browser message.
#include "examples/cad_host/host_commands.h"

#include <gtest/gtest.h>

#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_library.h"

namespace {

// One command object serves the whole test, so each parse has to replace what the one before left.
// The send fills three entries, for instance, and the first drop further down must still end with
// exactly one file.
TEST(HostCommands, LinesBecomeCommands) {
  HostCommand c;
  bool skip = false;
  std::string error;
  ASSERT_TRUE(ParseCommand("send A.b \"two words\" i:7 b:true", c, skip, error));
  EXPECT_EQ(c.kind, HostCommand::kSend);
  EXPECT_EQ(c.name, "A.b");
  // The quotes are gone but the entries are still plain tokens: i:7 and b:true get their types
  // only when AddEntry turns them into values.
  EXPECT_EQ(c.entries, (std::vector<std::string>{"two words", "i:7", "b:true"}));
  ASSERT_TRUE(ParseCommand("  js user.clickFile(0); f(\"x y\")", c, skip, error));
  EXPECT_EQ(c.kind, HostCommand::kJs);
  EXPECT_EQ(c.name, "user.clickFile(0); f(\"x y\")");  // the code as written, quotes and all
  ASSERT_TRUE(ParseCommand("click  #list li:nth-child(2) > a ", c, skip, error));
  EXPECT_EQ(c.kind, HostCommand::kPointer);
  EXPECT_EQ(c.pointer, HostCommand::kClick);
  EXPECT_EQ(c.name, "#list li:nth-child(2) > a");  // the rest of the line, blanks inside kept
  // Without an @ point a click goes to the centre of the element, half its width and half its
  // height.
  EXPECT_EQ(c.points, (std::vector<std::pair<double, double>>{{0.5, 0.5}}));
  // The file name is the rest of the line, so its blanks need no quotes, unlike those in the paths
  // of a drop.
  ASSERT_TRUE(ParseCommand("snapshot my shots/page 1.png", c, skip, error));
  EXPECT_EQ(c.kind, HostCommand::kSnapshot);
  EXPECT_EQ(c.name, "my shots/page 1.png");
  ASSERT_TRUE(ParseCommand("wait 3", c, skip, error));
  EXPECT_EQ(c.kind, HostCommand::kWait);
  EXPECT_EQ(c.count, 3);
  ASSERT_TRUE(ParseCommand("devtools close", c, skip, error));
  EXPECT_EQ(c.kind, HostCommand::kDevTools);
  EXPECT_EQ(c.name, "close");
  ASSERT_TRUE(ParseCommand("timeout 2000", c, skip, error));
  EXPECT_EQ(c.kind, HostCommand::kTimeout);
  EXPECT_EQ(c.count, 2000);
  // A drop's last word is its selector when it reads as one.
  const struct {
    const char* line;
    std::vector<std::string> files;
    const char* selector;
  } drops[] = {
      {"drop part.stl", {"part.stl"}, "body"},
      {"drop a.mvd \"my plans/b c.mvd\" #news", {"a.mvd", "my plans/b c.mvd"}, "#news"},
      {"drop a.stl canvas", {"a.stl"}, "canvas"},
      {"drop a.stl .zone", {"a.stl"}, ".zone"},
      {"drop a.stl ./canvas", {"a.stl", "./canvas"}, "body"},
      {"drop canvas", {"canvas"}, "body"},
  };
  // "canvas" holds neither / nor . and so is a selector after a.stl, while "./canvas" is a file.
  // Alone, "canvas" is a file too, since a drop needs at least one.
  for (const auto& d : drops) {
    ASSERT_TRUE(ParseCommand(d.line, c, skip, error)) << d.line;
    EXPECT_EQ(c.kind, HostCommand::kDrop) << d.line;
    EXPECT_EQ(c.entries, d.files) << d.line;
    EXPECT_EQ(c.name, d.selector) << d.line;
  }
  // A blank line or a comment counts as success with skip set: main ends with exit code 1 on a
  // line that fails to parse, and a script may hold such lines.
  for (const char* blank : {"", "   ", "# a comment"}) {
    ASSERT_TRUE(ParseCommand(blank, c, skip, error));
    EXPECT_TRUE(skip) << blank;
  }
  // Refused here are numbers with a sign or trailing letters, a timeout of 0, points outside 0 to
  // 1, a wrong number of points (one at most for a click, exactly two for a drag), and modifiers
  // on anything but pointer commands and keys.
  for (const char* bad : {"send",
                          "drop",
                          "drop \"a",
                          "wait",
                          "wait -1",
                          "wait 2x",
                          "sleep",
                          "timeout 0",
                          "devtools open",
                          "timeout",
                          "jump 3",
                          "click",
                          "click   ",
                          "snapshot",
                          "clicked #a",
                          "click @0.5,0.5",
                          "click #a @1.5,0",
                          "click #a @0.1,0.2 @0.3,0.4",
                          "drag #a @0.1,0.2",
                          "drag #a",
                          "meta+click #a",
                          "ctrl+send A.b",
                          "ctrl+wait 1",
                          "key",
                          "key F13",
                          "key Tabulator",
                          "shift+key"}) {
    EXPECT_FALSE(ParseCommand(bad, c, skip, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(HostCommands, PointerAndKeyCommandsTakePointsAndModifierKeys) {
  HostCommand c;
  bool skip = false;
  std::string error;
  struct Case {
    const char* line;
    HostCommand::Kind kind;
    // Compared for pointer commands only; the kClick in the key rows is a filler.
    HostCommand::Pointer pointer;
    const char* name;
    uint32_t modifiers;
    std::vector<std::pair<double, double>> points;
    // The virtual-key code expected in count, compared for key commands only.
    int key;
  };
  // Command, modifier and key names match in any case, but the name is kept as typed: "key enter"
  // gives "enter" with 0x0D. Letters and digits have their upper-case ASCII code, so "a" gives
  // 'A'; F1 is 0x70, which makes F10 0x79.
  const Case cases[] = {
      {"dblclick ul > li:nth-child(2)",
       HostCommand::kPointer,
       HostCommand::kDoubleClick,
       "ul > li:nth-child(2)",
       0,
       {{0.5, 0.5}},
       0},
      {"Ctrl+rightclick canvas @0,1",
       HostCommand::kPointer,
       HostCommand::kRightClick,
       "canvas",
       EVENTFLAG_CONTROL_DOWN,
       {{0, 1}},
       0},
      {"ctrl+shift+click #a b @0.25,0.75",
       HostCommand::kPointer,
       HostCommand::kClick,
       "#a b",
       EVENTFLAG_CONTROL_DOWN | EVENTFLAG_SHIFT_DOWN,
       {{0.25, 0.75}},
       0},
      {"drag #v  @0.1,0.2 @0.9,0.8", HostCommand::kPointer, HostCommand::kDrag, "#v", 0, {{0.1, 0.2}, {0.9, 0.8}}, 0},
      {"alt+rightdrag #v @0,0 @1,1",
       HostCommand::kPointer,
       HostCommand::kRightDrag,
       "#v",
       EVENTFLAG_ALT_DOWN,
       {{0, 0}, {1, 1}},
       0},
      {"key Tab", HostCommand::kKey, HostCommand::kClick, "Tab", 0, {}, 0x09},
      {"key enter", HostCommand::kKey, HostCommand::kClick, "enter", 0, {}, 0x0D},
      {"shift+key F10", HostCommand::kKey, HostCommand::kClick, "F10", EVENTFLAG_SHIFT_DOWN, {}, 0x79},
      {"ctrl+key a", HostCommand::kKey, HostCommand::kClick, "a", EVENTFLAG_CONTROL_DOWN, {}, 'A'},
      {"key ContextMenu", HostCommand::kKey, HostCommand::kClick, "ContextMenu", 0, {}, 0x5D},
      {"key 7", HostCommand::kKey, HostCommand::kClick, "7", 0, {}, '7'},
      {"ctrl+key period", HostCommand::kKey, HostCommand::kClick, "period", EVENTFLAG_CONTROL_DOWN, {}, 0xBE},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(ParseCommand(k.line, c, skip, error)) << k.line << ": " << error;
    EXPECT_EQ(c.kind, k.kind) << k.line;
    if (k.kind == HostCommand::kPointer) {
      EXPECT_EQ(c.pointer, k.pointer) << k.line;
    }
    EXPECT_EQ(c.name, k.name) << k.line;
    EXPECT_EQ(c.modifiers, k.modifiers) << k.line;
    // The doubles are compared exactly, so the parser must round a text such as 0.1 to the same
    // nearest value as the compiler does.
    EXPECT_EQ(c.points, k.points) << k.line;
    if (k.kind == HostCommand::kKey) {
      EXPECT_EQ(c.count, k.key) << k.line;
    }
    // The text keeps even the two blanks after #v in the drag row, and the modifiers in front.
    EXPECT_EQ(c.text, k.line) << "the command as given, for the host's output";
  }
}

TEST(HostCommands, SplitWordsKeepsQuotedBlanksAndEscapes) {
  // A quote may open in the middle of a word, so s:"d \"e\" \\f" is the one word s:d "e" \f. The
  // two blanks after a make no empty word; only a pair of quotes does, as the next check shows.
  EXPECT_EQ(SplitWords(R"(a  "b c" s:"d \"e\" \\f" g)"), (std::vector<std::string>{"a", "b c", "s:d \"e\" \\f", "g"}));
  EXPECT_EQ(SplitWords(R"("" x)"), (std::vector<std::string>{"", "x"}));
}

TEST(HostCommands, AQuoteLeftOpenIsAMistake) {
  bool unterminated = false;
  SplitWords(R"(send A.b "closed" x)", &unterminated);
  EXPECT_FALSE(unterminated);
  SplitWords(R"(send A.b "never closed)", &unterminated);
  EXPECT_TRUE(unterminated);
  // The last quote is escaped and so belongs to the word; the one before "escaped" is still open
  // when the line ends.
  SplitWords(R"(send A.b "escaped at the end\")", &unterminated);
  EXPECT_TRUE(unterminated);
  HostCommand c;
  bool skip = false;
  std::string error;
  EXPECT_FALSE(ParseCommand(R"(send A.b "two words)", c, skip, error));
  EXPECT_NE(error.find("quote"), std::string::npos) << error;
}

TEST(HostCommands, PrintedTextStaysOnItsLine) {
  EXPECT_EQ(EscapeText("plain \\ \"text\""), "plain \\ \"text\"");  // as today: only what breaks a line
  // Printed raw, the second half would start a line of its own and read like a native event the
  // host had reported.
  EXPECT_EQ(EscapeText("a\nevent X.y()"), "a\\x0aevent X.y()");
  // The length is given because the text holds a NUL, at which a string made from the bare literal
  // would end after two characters.
  EXPECT_EQ(EscapeText(std::string("\r\t\0\x7f", 4)), "\\x0d\\x09\\x00\\x7f");
}

// Entries are framework values, which need the library loaded; the tests above only handle text
// and do without it.
class HostEntries : public testing::Test {
 protected:
  // A failed ASSERT here keeps the test's body from running, so no framework call is made without
  // the library.
  void SetUp() override { ASSERT_TRUE(CefLoadLibrary("")) << CefLibraryError(); }
};

TEST_F(HostEntries, TokensBecomeTypedEntries) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("T.f");
  CefRefPtr<CefListValue> list = message->GetArgumentList();
  std::string error;
  // "C:\x.dwg" has a colon but no known prefix and stays a string; s: takes the rest literally, so
  // "s:i:7" is the text i:7 and not an int.
  const std::vector<std::string> tokens = {"C:\\x.dwg", "s:i:7", "i:-7",     "d:1.5",
                                           "b:false",   "null",  "list:a,b", "bin:5"};
  for (size_t i = 0; i < tokens.size(); ++i) ASSERT_TRUE(AddEntry(list, i, tokens[i], error)) << tokens[i];
  // The entries went into the message's own argument list, so describing the message shows them.
  // Backslashes in strings come out doubled here, though EscapeText leaves them alone.
  EXPECT_EQ(DescribeMessage(message),
            "T.f(string \"C:\\\\x.dwg\", string \"i:7\", int -7, double 1.5, bool false, null, "
            "list [string \"a\", string \"b\"], binary 5 bytes)");
}

TEST_F(HostEntries, MistypedEntriesAreRefused) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  // On Linux a folder can be opened for reading like a file, so a successful open is not enough to
  // accept the path.
  const std::string folder = "bin:@" + std::string(MORVIA_SOURCE_DIR);  // a folder is no file to read
  // The list holds C strings, hence folder.c_str(), and each becomes a std::string in turn.
  // 99999999999 is all digits but does not fit a 32-bit int.
  for (const std::string bad :
       {"i:", "i:1.5", "i:99999999999", "d:x", "b:yes", "bin:-1", "bin:@/no/such/file", folder.c_str()}) {
    // A fresh error for each token, so that a message left by an earlier one cannot satisfy the
    // check.
    std::string error;
    EXPECT_FALSE(AddEntry(list, 0, bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  // Each attempt was at index 0, so a refused token must not leave even a null entry behind.
  EXPECT_EQ(list->GetSize(), 0u);
}

}  // namespace
