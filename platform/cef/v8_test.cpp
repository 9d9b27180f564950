// The JavaScript engine behind the V8 API, reached as programs reach it: through the wrapper and
// the loaded runtime library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/cef/cef_library.h"
#include "platform/cef/cef_test_support.h"

namespace {

// Loads the runtime library once, before the first test. A fatal failure here keeps googletest
// from running the tests, which would otherwise call into a library that isn't there.
class Env : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(CefLoadLibrary(MORVIA_BIN_DIR "/cefLib")) << CefLibraryError(); }
};
// Registered during static initialization, so it is in place before the tests are run. Googletest
// takes ownership of the environment; nothing here may delete it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new Env);

// Records every native call.
class RecordingHandler : public CefV8Handler {
 public:
  // Holds references to the receiver and the arguments, so a test can still examine them after the
  // native call has returned.
  struct Call {
    std::string name;
    CefRefPtr<CefV8Value> object;
    CefV8ValueList arguments;
  };
  // The native's name picks the behaviour: "Twice" returns double its first argument (21 gives 42)
  // or -1 without one, and "Fail" sets the exception text while still reporting the call as
  // handled. The call is recorded first, so failing ones are recorded too.
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    calls.push_back({name, object, arguments});
    if (name == "Fail") exception = "refused";
    if (name == "Twice") retval = CefV8Value::CreateInt(arguments.empty() ? -1 : 2 * arguments[0]->GetIntValue());
    return name != "Unhandled";
  }
  std::vector<Call> calls;
  IMPLEMENT_REFCOUNTING(RecordingHandler);
};

// A render side with one browser, its page script run in the main frame.
class Page : public ::testing::Test {
 protected:
  // Reset runs on both sides of a test, so neither begins with, nor leaves behind, frames, queued
  // messages or a start record. The fixture's own references outlive TearDown and are dropped when
  // the fixture is destroyed.
  void SetUp() override { CefTestReset(); }
  void TearDown() override { CefTestReset(); }

  // Has to run before Eval and Global, which use the context it stores. Extensions a page script
  // needs must be registered earlier still, since the script runs in here.
  void Load(const std::string& script) {
    browser = CefTestCreateBrowser("app://ui/index.html");
    ASSERT_NE(browser, nullptr);
    frame = browser->GetMainFrame();
    context = frame->GetV8Context();
    ASSERT_NE(context, nullptr);
    CefString error;
    ASSERT_TRUE(CefTestRunScript(frame, script, &error)) << error.ToString();
  }
  // A script that throws fails the test but doesn't end it, and the caller then gets null.
  CefRefPtr<CefV8Value> Eval(const std::string& code) {
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    EXPECT_TRUE(context->Eval(code, "test.js", 1, result, exception))
        << code << ": " << (exception ? exception->GetMessage().ToString() : "");
    return result;
  }
  // Sees what scripts declare with `var` or `function`, since those become properties of the
  // global object. A top-level `let` or `const` does not and would read as undefined.
  CefRefPtr<CefV8Value> Global(const std::string& name) { return context->GetGlobal()->GetValue(name); }

  CefRefPtr<CefBrowser> browser;
  CefRefPtr<CefFrame> frame;
  CefRefPtr<CefV8Context> context;
};

// Lists the kinds a value reports, in the order of the calls below; the expected strings in the
// tables must keep that order. One value can have several: 7 gives "int uint double".
std::string Kinds(CefRefPtr<CefV8Value> v) {
  std::string k;
  auto add = [&](bool on, const char* name) {
    if (on) k += std::string(k.empty() ? "" : " ") + name;
  };
  add(v->IsUndefined(), "undefined");
  add(v->IsNull(), "null");
  add(v->IsBool(), "bool");
  add(v->IsInt(), "int");
  add(v->IsUInt(), "uint");
  add(v->IsDouble(), "double");
  add(v->IsString(), "string");
  add(v->IsObject(), "object");
  add(v->IsArray(), "array");
  add(v->IsArrayBuffer(), "arraybuffer");
  add(v->IsFunction(), "function");
  add(v->IsDate(), "date");
  return k;
}

TEST_F(Page, ValueKindsAreDecidedByValue) {
  Load("");
  // The numeric rows sit on the borders between kinds. 2147483648 is one more than the largest
  // int32 and so only uint and double; -7 has no unsigned form; -0 is a double alone, because an
  // integer can't carry its sign.
  const struct {
    const char* script;
    const char* kinds;
  } cases[] = {
      {"7", "int uint double"},
      {"7.0", "int uint double"},
      {"-7", "int double"},
      {"7.5", "double"},
      {"2147483648", "uint double"},
      {"-0", "double"},
      {"'7'", "string"},
      {"true", "bool"},
      {"null", "null"},
      {"undefined", "undefined"},
      {"({})", "object"},
      {"[1, 2]", "object array"},
      {"new ArrayBuffer(4)", "object arraybuffer"},
      {"(function f() {})", "object function"},
      {"new Date(0)", "object date"},
  };
  for (const auto& c : cases) {
    CefRefPtr<CefV8Value> v = Eval(c.script);
    ASSERT_NE(v, nullptr) << c.script;
    EXPECT_EQ(Kinds(v), c.kinds) << c.script;
  }
  EXPECT_EQ(Eval("7.0")->GetIntValue(), 7);
  EXPECT_EQ(Eval("2147483648")->GetIntValue(), INT32_MIN);  // ToInt32 wraps
  EXPECT_DOUBLE_EQ(Eval("7.5")->GetDoubleValue(), 7.5);
  EXPECT_EQ(Eval("'gr\\u00fc\\u00df'")->GetStringValue().ToString(), "gr\xc3\xbc\xc3\x9f");
  // Reading a number as a string doesn't convert it; the result is empty, not "7".
  EXPECT_EQ(Eval("7")->GetStringValue().ToString(), "");
  EXPECT_TRUE(Eval("true")->GetBoolValue());

  // Values made from C++ have the same kinds, and reach script unchanged.
  const struct {
    CefRefPtr<CefV8Value> value;
    const char* kinds;
    const char* asScript;
  } made[] = {
      {CefV8Value::CreateInt(-3), "int double", "-3"},
      {CefV8Value::CreateDouble(7.0), "int uint double", "7"},
      {CefV8Value::CreateDouble(-0.0), "double", "-0"},
      {CefV8Value::CreateUInt(4000000000u), "uint double", "4000000000"},
      {CefV8Value::CreateString("\xc3\xa4"), "string", "\xc3\xa4"},
      {CefV8Value::CreateBool(false), "bool", "false"},
      {CefV8Value::CreateNull(), "null", "null"},
      {CefV8Value::CreateUndefined(), "undefined", "undefined"},
  };
  // String(-0) is "0", which would hide a lost sign, so negative zero gets a spelling of its own.
  Eval("function show(v) { return Object.is(v, -0) ? '-0' : String(v); }");
  for (const auto& m : made) {
    ASSERT_NE(m.value, nullptr);
    EXPECT_EQ(Kinds(m.value), m.kinds) << m.asScript;
    CefRefPtr<CefV8Value> shown = Global("show")->ExecuteFunction(nullptr, {m.value});
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetStringValue().ToString(), m.asScript);
  }
}

TEST_F(Page, KeysPropertiesAndArrays) {
  // `hidden` separates the two lookups below: GetKeys skips it because it isn't enumerable, while
  // HasValue finds it.
  Load("var page = {b: 1, a: 'x'}; Object.defineProperty(page, 'hidden', {value: 3, enumerable: false});");
  CefRefPtr<CefV8Value> page = Global("page");
  std::vector<CefString> keys;
  ASSERT_TRUE(page->GetKeys(keys));
  EXPECT_EQ(keys, (std::vector<CefString>{"b", "a"}));  // own, enumerable, in definition order
  EXPECT_EQ(page->GetValue("a")->GetStringValue().ToString(), "x");
  EXPECT_TRUE(page->GetValue("missing")->IsUndefined());
  EXPECT_TRUE(page->HasValue("hidden"));

  // The values up to the matching Exit are made inside the page's context, as a program would make
  // them in a callback. Each successful Enter needs one Exit.
  ASSERT_TRUE(context->Enter());
  CefRefPtr<CefV8Value> view = CefV8Value::CreateObject(nullptr, nullptr);
  ASSERT_NE(view, nullptr);
  for (const char* axis : {"x", "y", "z"})
    EXPECT_TRUE(view->SetValue(axis, CefV8Value::CreateDouble(1.5), V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_TRUE(view->SetValue("fixed", CefV8Value::CreateInt(1), V8_PROPERTY_ATTRIBUTE_READONLY));
  CefRefPtr<CefV8Value> names = CefV8Value::CreateArray(2);
  EXPECT_TRUE(names->SetValue(0, CefV8Value::CreateString("a")));
  EXPECT_TRUE(names->SetValue(1, CefV8Value::CreateString("b")));
  EXPECT_TRUE(context->GetGlobal()->SetValue("view", view, V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_TRUE(context->GetGlobal()->SetValue("names", names, V8_PROPERTY_ATTRIBUTE_NONE));
  ASSERT_TRUE(context->Exit());
  EXPECT_FALSE(context->Exit());  // nothing left to exit

  // This script is in sloppy mode, where assigning to a read-only property is ignored without an
  // error, so `fixed` still reads 1. Strict mode would throw instead. Read-only doesn't mean
  // hidden: the key is listed with the others.
  EXPECT_EQ(Eval("view.fixed = 5; Object.keys(view).join() + '|' + view.fixed")->GetStringValue().ToString(),
            "x,y,z,fixed|1");
  EXPECT_EQ(Eval("JSON.stringify(names)")->GetStringValue().ToString(), "[\"a\",\"b\"]");
  EXPECT_EQ(names->GetArrayLength(), 2);
  EXPECT_EQ(names->GetValue(1)->GetStringValue().ToString(), "b");
  // An index past the end of an array gives a value that is undefined, not a null pointer; null is
  // kept for failures, as with `seven` below.
  EXPECT_TRUE(names->GetValue(5)->IsUndefined());
  // Not objects: every object operation fails without harm.
  CefRefPtr<CefV8Value> seven = CefV8Value::CreateInt(7);
  EXPECT_EQ(seven->GetValue("x"), nullptr);
  EXPECT_FALSE(seven->SetValue("x", seven, V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_FALSE(seven->GetKeys(keys));
  EXPECT_EQ(seven->ExecuteFunction(nullptr, {}), nullptr);
}

TEST_F(Page, StringsKeepEveryCharacter) {
  // Array.from walks a string by code point, so each character shows up as one number. The typeof
  // prefix shows that a primitive string arrived and not some object.
  Load("function codes(s) { return typeof s + ':' + Array.from(s, c => c.codePointAt(0)).join(); }");
  auto codes = [&](CefRefPtr<CefV8Value> text) {
    CefRefPtr<CefV8Value> shown = Global("codes")->ExecuteFunction(nullptr, {text});
    // A failed call becomes text that matches no expectation, so the comparison reports it and no
    // null pointer is used.
    return shown ? shown->GetStringValue().ToString() : std::string("<threw>");
  };
  // The explicit length is needed: built from the literal alone, the std::string would stop at the
  // NUL and hold only "a".
  EXPECT_EQ(codes(CefV8Value::CreateString(std::string("a\0b", 3))), "string:97,0,98");
  // Bytes that are not UTF-8 still arrive as text, each malformed part as U+FFFD.
  EXPECT_EQ(codes(CefV8Value::CreateString("a\xff"
                                           "b\xe2\x82")),
            "string:97,65533,98,65533");
  EXPECT_EQ(Eval("'x\\0y\\u00e4'")->GetStringValue().ToString(), std::string("x\0y\xc3\xa4", 5));
  // An unpaired surrogate reads as U+FFFD; the text after it is kept.
  EXPECT_EQ(Eval("'a\\ud800b'")->GetStringValue().ToString(),
            "a\xef\xbf\xbd"
            "b");

  // Property names keep theirs too.
  const std::string odd("k\0", 2);
  // `odd` is "k" followed by a NUL. If the NUL were dropped on the way in, both names would mean
  // one property, and the second SetValue would overwrite the 1 with 2.
  ASSERT_TRUE(context->Enter());
  CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
  EXPECT_TRUE(object->SetValue(odd, CefV8Value::CreateInt(1), V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_TRUE(object->SetValue("k", CefV8Value::CreateInt(2), V8_PROPERTY_ATTRIBUTE_NONE));
  ASSERT_TRUE(context->Exit());
  std::vector<CefString> keys;
  ASSERT_TRUE(object->GetKeys(keys));
  EXPECT_EQ(keys, (std::vector<CefString>{odd, "k"}));
  EXPECT_EQ(object->GetValue(odd)->GetIntValue(), 1);
  EXPECT_TRUE(object->DeleteValue(odd));
  EXPECT_FALSE(object->HasValue(odd));
  EXPECT_EQ(object->GetValue("k")->GetIntValue(), 2);
}

TEST_F(Page, ValuesPassBetweenFrames) {
  // Both frames define `where` with different values, so the answer of whose() tells which global
  // served as its receiver. `box` is the object that travels between the frames.
  Load(
      "var where = 'main', box = {n: 1}; function bump(o) { o.n += 1; return o; }"
      "function whose() { return this.where; }");
  CefRefPtr<CefFrame> sub = CefTestCreateSubFrame(browser, "sub");
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(CefTestRunScript(sub,
                               "var where = 'sub', stamp = new Date(5), got;"
                               "function keep(o) { got = o; return o.n; }"));
  CefRefPtr<CefV8Context> other = sub->GetV8Context();
  CefRefPtr<CefV8Value> keep = other->GetGlobal()->GetValue("keep");

  // A main-frame object in a sub-frame function, and back into a main-frame function.
  EXPECT_EQ(keep->ExecuteFunction(nullptr, {Global("box")})->GetIntValue(), 1);
  CefRefPtr<CefV8Value> bumped = Global("bump")->ExecuteFunction(nullptr, {other->GetGlobal()->GetValue("got")});
  ASSERT_NE(bumped, nullptr);
  // Identity has to survive the round trip: the object that went out through one frame and came
  // back through another is still `box`, not a copy or a wrapper that compares as different.
  EXPECT_TRUE(bumped->IsSame(Global("box")));
  EXPECT_FALSE(bumped->IsSame(other->GetGlobal()->GetValue("stamp")));
  // bump raised n from 1 to 2 on the object it got from the sub-frame. Seeing 2 through the main
  // frame's own variable shows that both frames share one object.
  EXPECT_EQ(Eval("box.n")->GetIntValue(), 2);
  // Made outside any context, a value goes to every frame.
  CefRefPtr<CefV8Value> loose = CefV8Value::CreateObject(nullptr, nullptr);
  ASSERT_NE(loose, nullptr);
  EXPECT_TRUE(loose->SetValue("n", CefV8Value::CreateInt(7), V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_EQ(keep->ExecuteFunction(nullptr, {loose})->GetIntValue(), 7);
  // The object held 7 when keep read it and nothing has changed it since, so bump returns it with
  // 8.
  EXPECT_EQ(Global("bump")->ExecuteFunction(nullptr, {loose})->GetValue("n")->GetIntValue(), 8);

  // No receiver means the function's own global, whichever context the call is made in.
  CefRefPtr<CefV8Value> whose = Global("whose");
  EXPECT_EQ(whose->ExecuteFunction(nullptr, {})->GetStringValue().ToString(), "main");
  EXPECT_EQ(whose->ExecuteFunctionWithContext(other, nullptr, {})->GetStringValue().ToString(), "main");
  // An explicit receiver does change the answer: `this` is the sub-frame's global although the
  // function belongs to the main frame.
  EXPECT_EQ(whose->ExecuteFunction(other->GetGlobal(), {})->GetStringValue().ToString(), "sub");

  // A Date of another frame is a Date; an object that only claims to be one is not.
  EXPECT_TRUE(other->GetGlobal()->GetValue("stamp")->IsDate());
  EXPECT_FALSE(Eval("({[Symbol.toStringTag]: 'Date', getTime() { return 5; }})")->IsDate());
}

TEST_F(Page, CallsUseTheGlobalAsReceiverAndReportExceptions) {
  Load(
      "var seen; function who(a, b) { seen = (this === globalThis) + ':' + a + ':' + b; return a + b; }"
      "function boom() { throw new Error('boom'); }");
  CefRefPtr<CefV8Value> who = Global("who");
  // One int and one double, to see both arrive as numbers: 2 + 0.5 is 2.5, and `seen` records
  // "true:2:0.5", where "true" means the receiver was the global object.
  CefRefPtr<CefV8Value> sum = who->ExecuteFunction(nullptr, {CefV8Value::CreateInt(2), CefV8Value::CreateDouble(0.5)});
  ASSERT_NE(sum, nullptr);
  EXPECT_DOUBLE_EQ(sum->GetDoubleValue(), 2.5);
  EXPECT_EQ(Global("seen")->GetStringValue().ToString(), "true:2:0.5");
  EXPECT_FALSE(who->HasException());

  CefRefPtr<CefV8Value> boom = Global("boom");
  EXPECT_EQ(boom->ExecuteFunction(nullptr, {}), nullptr);
  // The exception is kept on the function value that was called, so it has to be read from `boom`.
  // It stays there until ClearException or the next call of that value.
  ASSERT_TRUE(boom->HasException());
  EXPECT_EQ(boom->GetException()->GetMessage().ToString(), "Error: boom");
  EXPECT_EQ(boom->GetException()->GetScriptResourceName().ToString(), "app://ui/index.html");
  EXPECT_EQ(boom->GetException()->GetLineNumber(), 1);
  // The engine is left clean: the next call runs normally.
  EXPECT_NE(who->ExecuteFunction(nullptr, {}), nullptr);
  boom->ClearException();
  EXPECT_FALSE(boom->HasException());

  CefRefPtr<CefV8Value> result;
  CefRefPtr<CefV8Exception> exception;
  EXPECT_FALSE(context->Eval("syntax error here", "bad.js", 3, result, exception));
  ASSERT_NE(exception, nullptr);
  EXPECT_EQ(exception->GetScriptResourceName().ToString(), "bad.js");
  EXPECT_EQ(exception->GetLineNumber(), 3);
  // Anything else thrown reads as its string form.
  EXPECT_FALSE(context->Eval("throw 'plain'", "t.js", 1, result, exception));
  ASSERT_NE(exception, nullptr);
  EXPECT_EQ(exception->GetMessage().ToString(), "plain");
}

TEST_F(Page, ExtensionNativesReachTheHandler) {
  CefRefPtr<RecordingHandler> handler = new RecordingHandler();
  // The natives are declared inside the functions that call them. The same words also stand in a
  // string and in a comment, where they must be left as they are: X.text is compared later with
  // its full text.
  const std::string text =
      "var X = {}; (function() { "
      "X.Ev = function(a, b, c) {    native function Ev();    return Ev(a, b, c); }; "
      "X.Twice = function(n) { native function Twice(); return Twice(n); }; "
      "X.Fail = function() { native function Fail(); return Fail(); }; "
      "X.text = 'native function NotMe(); stays text'; "
      "/* native function NorMe(); */ })(); ";
  ASSERT_TRUE(cef_register_extension("v8/X", text, handler.get()));
  EXPECT_FALSE(cef_register_extension("v8/X", text, handler.get()));  // the name is taken
  // The page script uses X at once, so Load would fail if the extension were installed only after
  // the page's own script.
  Load("var fromPage = typeof X; var got = X.Twice(21);");
  EXPECT_EQ(Global("fromPage")->GetStringValue().ToString(), "object");  // installed before the page
  EXPECT_EQ(Global("got")->GetIntValue(), 42);
  EXPECT_EQ(Eval("X.text")->GetStringValue().ToString(), "native function NotMe(); stays text");
  EXPECT_TRUE(Eval("typeof Ev")->GetStringValue() == "undefined");  // reachable only through X

  // Loading the page already called Twice. Clearing the list leaves the Ev call as the only entry
  // for the count below.
  handler->calls.clear();
  Eval("X.Ev(7)");
  ASSERT_EQ(handler->calls.size(), 1u);
  const auto& call = handler->calls[0];
  EXPECT_EQ(call.name, "Ev");
  ASSERT_EQ(call.arguments.size(), 3u);  // the member passes every declared parameter
  EXPECT_TRUE(call.arguments[0]->IsInt());
  EXPECT_TRUE(call.arguments[1]->IsUndefined());
  EXPECT_TRUE(call.arguments[2]->IsUndefined());
  // The member calls the native as a plain function, without a receiver, so the handler is given
  // the global object and not X.
  EXPECT_TRUE(call.object->IsSame(context->GetGlobal()));

  // During the call the current context is the calling frame's.
  class FrameProbe : public CefV8Handler {
   public:
    bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&, CefRefPtr<CefV8Value>&,
                 CefString&) override {
      CefRefPtr<CefV8Context> current = CefV8Context::GetCurrentContext();
      frameName = current && current->GetFrame() ? current->GetFrame()->GetName().ToString() : "<none>";
      return true;
    }
    std::string frameName;
    IMPLEMENT_REFCOUNTING(FrameProbe);
  };
  CefRefPtr<FrameProbe> probe = new FrameProbe();
  // Registered after the main frame was loaded but before the sub-frame is made, so the new
  // frame's script can call P.
  ASSERT_TRUE(cef_register_extension("v8/P", "var P = function() { native function Where(); Where(); };", probe.get()));
  CefRefPtr<CefFrame> sub = CefTestCreateSubFrame(browser, "news");
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(CefTestRunScript(sub, "P();"));
  EXPECT_EQ(probe->frameName, "news");

  CefString error;
  EXPECT_FALSE(CefTestRunScript(sub, "X.Fail();", &error));  // X came after P: the sub-frame has it too
  // The handler's exception text reaches the script as a thrown error. Only the word is looked
  // for, so the test doesn't depend on what the engine puts around it.
  EXPECT_NE(error.ToString().find("refused"), std::string::npos) << error.ToString();
}

// Frees the buffer handed to CreateArrayBuffer, and tells when.
class FreeOnRelease : public CefV8ArrayBufferReleaseCallback {
 public:
  explicit FreeOnRelease(int* released) : released_(released) {}
  // delete[] matches the array new in the test below. The count goes up with each release, so a
  // second release of the same buffer would show as 2.
  void ReleaseBuffer(void* buffer) override {
    delete[] static_cast<unsigned char*>(buffer);
    ++*released_;
  }
  int* released_;
  IMPLEMENT_REFCOUNTING(FreeOnRelease);
};

TEST_F(Page, ArrayBuffersThePageKeepsSurviveCollection) {
  Load(
      "var kept = []; function take(buf) { kept.push(buf); }"
      "function read(i) { return Array.from(new Uint8Array(kept[i])).join(); }");
  // Declared outside the block because the release callback holds a pointer to it and may run
  // after the block's handles are gone.
  int released = 0;
  {
    unsigned char bytes[] = {1, 2, 3};
    ASSERT_TRUE(context->Enter());
    CefRefPtr<CefV8Value> copy = CefV8Value::CreateArrayBufferWithCopy(bytes, sizeof bytes);
    auto* owned = new unsigned char[2]{9, 8};
    CefRefPtr<CefV8Value> external = CefV8Value::CreateArrayBuffer(owned, 2, new FreeOnRelease(&released));
    // The engine never works on memory it was handed: it keeps a copy, and the caller's memory goes
    // back before the call returns (the page's reads below would touch freed memory otherwise).
    EXPECT_EQ(released, 1);
    CefRefPtr<CefV8Value> empty = CefV8Value::CreateArrayBufferWithCopy(nullptr, 0);
    ASSERT_TRUE(context->Exit());
    EXPECT_EQ(copy->GetArrayBufferByteLength(), 3u);
    EXPECT_EQ(empty->GetArrayBufferByteLength(), 0u);
    // The page stores the buffers in `kept` in this order, so read(0) is the copy, read(1) the
    // external one and read(2) the empty one.
    for (auto& buffer : {copy, external, empty}) Global("take")->ExecuteFunction(nullptr, {buffer});
    bytes[0] = 99;  // the copy is the engine's own
  }
  // By now the C++ handles have gone out of scope. What keeps the three buffers through this
  // collection is the page's `kept` array, and the reads below would fail if that weren't enough.
  CefTestCollectGarbage();
  EXPECT_EQ(Global("read")->ExecuteFunction(nullptr, {CefV8Value::CreateInt(0)})->GetStringValue().ToString(), "1,2,3");
  EXPECT_EQ(Global("read")->ExecuteFunction(nullptr, {CefV8Value::CreateInt(1)})->GetStringValue().ToString(), "9,8");
  EXPECT_EQ(Global("read")->ExecuteFunction(nullptr, {CefV8Value::CreateInt(2)})->GetStringValue().ToString(), "");
  Eval("kept = null;");
  CefTestCollectGarbage();
  EXPECT_EQ(released, 1);  // once only
}

TEST_F(Page, FramesSendMessagesThatTheBrowserReceives) {
  Load("");
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("ICefX.OnEv");
  message->GetArgumentList()->SetString(0, "id1");
  message->GetArgumentList()->SetInt(1, 7);
  frame->SendProcessMessage(PID_BROWSER, message);
  frame->SendProcessMessage(PID_RENDERER, message);  // a render process reaches only the browser
  // Taking the messages also empties the queue, which is why the second take at the end finds
  // nothing. Of the two sends above, only the one to the browser is in it.
  std::vector<CefTestSentMessage> sent = CefTestTakeSentMessages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].frame->IsMain());
  EXPECT_EQ(sent[0].message->GetName().ToString(), "ICefX.OnEv");
  EXPECT_TRUE(sent[0].message->GetArgumentList()->IsEqual(message->GetArgumentList()));
  EXPECT_TRUE(CefTestTakeSentMessages().empty());
}

// A render-process application that records what reaches it.
class RendererApp : public CefApp, public CefRenderProcessHandler {
 public:
  // Adds a switch that the test doesn't pass itself. Finding it at the end of the recorded argv
  // shows that this hook ran and that its change was kept.
  void OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine> command_line) override {
    command_line->AppendSwitchWithValue("use-angle", "gles");
  }
  // A scheme name can be registered once; the second attempt is refused, and its options of 0
  // don't replace the first ones.
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override {
    EXPECT_TRUE(registrar->AddCustomScheme("app", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_SECURE |
                                                      CEF_SCHEME_OPTION_CORS_ENABLED |
                                                      CEF_SCHEME_OPTION_FETCH_ENABLED));
    EXPECT_FALSE(registrar->AddCustomScheme("app", 0));
  }
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
  void OnWebKitInitialized() override { ++webkitInitialized; }
  // Each entry joins the message name, the kind of frame and the sender, as in
  // "mine@main<browser". Only "mine" is reported as handled, and this result is what
  // CefTestDeliverMessage returns.
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    received.push_back(message->GetName().ToString() + (frame->IsMain() ? "@main" : "@sub") +
                       (source == PID_BROWSER ? "<browser" : "<?"));
    return message->GetName() == "mine";
  }
  int webkitInitialized = 0;
  std::vector<std::string> received;
  IMPLEMENT_REFCOUNTING(RendererApp);
};

TEST_F(Page, RendererStartAndBrowserMessages) {
  CefRefPtr<RendererApp> app = new RendererApp();
  // Starts the renderer's side inside the test's own process. It comes before Load, so the
  // application's handler is in place when the browser is created.
  ASSERT_TRUE(CefTestStartRenderer(app.get(), {"MorviaWebHost", "--type=renderer", "--lang=fr-FR"}));
  EXPECT_EQ(app->webkitInitialized, 1);
  EXPECT_TRUE(CefCurrentlyOn(TID_RENDERER));
  CefTestStart start = CefTestGetStart();
  EXPECT_TRUE(start.started);
  EXPECT_EQ(start.process_type.ToString(), "renderer");
  EXPECT_EQ(start.argv,
            (std::vector<CefString>{"MorviaWebHost", "--type=renderer", "--lang=fr-FR", "--use-angle=gles"}));
  ASSERT_EQ(start.schemes.size(), 1u);
  // 89 is the sum of the four options passed: standard 1, secure 8, CORS 16 and fetch 64.
  EXPECT_EQ(start.schemes[0], std::make_pair(CefString("app"), 89));
  EXPECT_EQ(CefCommandLine::GetGlobalCommandLine()->GetSwitchValue("lang").ToString(), "fr-FR");

  Load("");
  CefRefPtr<CefFrame> sub = CefTestCreateSubFrame(browser, "sub");
  // Without a frame argument the message goes to the main frame. The second one names the
  // sub-frame and returns false because the handler declined it, yet it still appears in
  // `received`.
  EXPECT_TRUE(CefTestDeliverMessage(browser, CefProcessMessage::Create("mine")));
  EXPECT_FALSE(CefTestDeliverMessage(browser, CefProcessMessage::Create("other"), sub));
  EXPECT_EQ(app->received, (std::vector<std::string>{"mine@main<browser", "other@sub<browser"}));

  CefTestReset();  // the frames go with the render side
  // The test still holds these references, so the objects exist, but they no longer stand for a
  // live frame or context. Delivering to the old browser fails for the same reason.
  EXPECT_FALSE(frame->IsValid());
  EXPECT_FALSE(context->IsValid());
  EXPECT_FALSE(CefTestDeliverMessage(browser, CefProcessMessage::Create("mine")));
  EXPECT_FALSE(CefTestGetStart().started);
}

// Reports each released context on stderr, with what a script still computes in it.
class ReleaseReporter : public CefApp, public CefRenderProcessHandler {
 public:
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
  void OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context) override {
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    // Evaluating a script here shows that the context still works while its release is being
    // reported. The result is 42, and -1 marks a script that didn't run.
    bool ran = context->Eval("6 * 7", "exit.js", 1, result, exception) && result;
    std::fprintf(stderr, "released %s: %d\n", frame->GetURL().ToString().c_str(), ran ? result->GetIntValue() : -1);
  }
  IMPLEMENT_REFCOUNTING(ReleaseReporter);
};

// A render process that ends with a page still open: the page's context is released, and the
// handler told, while the engine still runs, before the engine lets go of everything at exit.
TEST(PageDeathTest, PagesLeftOpenAreReleasedBeforeTheEngineEnds) {
  // The threadsafe style starts the test binary anew for the child and runs only this test there,
  // instead of going on in a fork of a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child leaves through std::exit, which runs the exit handlers and static destructors that
  // _exit would skip, and it never resets the render side, so the page is still open at that
  // point. The expected text is matched against the child's stderr, which is where ReleaseReporter
  // writes.
  EXPECT_EXIT(
      {
        CefTestStartRenderer(new ReleaseReporter());
        CefTestCreateBrowser("app://ui/open.html");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "released app://ui/open.html: 42");
}

}  // namespace
