/*
 * Drives the app scheme handler as the browser framework would, with fake requests and responses
 * and real files in a temporary folder. Fetch runs a whole request and collects what came back,
 * while Opened stops after the headers for tests that read the body themselves or cancel. The
 * fixture points the process-wide root at its own folder and clears it afterwards; the tests
 * without the fixture set the root on their own. Between them they cover path mapping, grants,
 * cross-origin headers, ranges, conditional requests and failures in the middle of a body.
 */
#include "webhost/scheme/MvCefAppSchemeHandler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/cef_fakes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::TempDir;
using testing_support::WriteText;

// What one request gave back, gathered by Fetch.
struct Answer {
  int status = 0;
  std::string statusText, mimeType;
  std::map<std::string, std::string> headers;
  // Starts at -1 so that a handler that never sets the length cannot pass for one announcing an
  // empty body.
  int64_t length = -1;
  std::string body;
  std::vector<int> pieces;  // the sizes Read handed out, the final 0 included
};

// One request as the framework makes it: Open, GetResponseHeaders, then Read until false.
Answer Fetch(const std::string& url, int pieceSize = 64 * 1024, const std::string& origin = "",
             const std::map<std::string, std::string>& headers = {}) {
  CefRefPtr<CefRequest> request = new FakeRequest(url);
  if (!origin.empty()) request->SetHeaderByName("Origin", origin, true);
  for (const auto& [name, value] : headers) request->SetHeaderByName(name, value, true);
  CefRefPtr<CefResourceHandler> handler = TAppSchemeHandler::Create(nullptr, nullptr, "app", request);
  bool handleRequest = false;
  EXPECT_TRUE(handler->Open(request, handleRequest, nullptr));
  EXPECT_TRUE(handleRequest);
  CefRefPtr<FakeResponse> response = new FakeResponse;
  Answer a;
  // Starts with text in it, so the check below proves that the handler clears it; a redirect left
  // in place would send the engine elsewhere.
  CefString redirect = "not cleared";
  handler->GetResponseHeaders(response.get(), a.length, redirect);
  EXPECT_EQ(redirect, "");
  a.status = response->status;
  a.statusText = response->statusText;
  a.mimeType = response->mimeType;
  a.headers = response->headers;
  std::vector<char> buf(static_cast<std::size_t>(pieceSize));
  // The bound keeps a handler that never reports its end from hanging the test run.
  for (int guard = 0; guard < 100000; ++guard) {
    int n = -1;
    bool more = handler->Read(buf.data(), pieceSize, n, nullptr);
    // Recorded before the loop can end, so the count of the last Read, 0 or a negative failure, is
    // in the list too.
    a.pieces.push_back(n);
    if (!more) break;
    a.body.append(buf.data(), static_cast<std::size_t>(n));
  }
  return a;
}

// A handler opened on `url`, its headers taken: the body is the caller's to read.
CefRefPtr<CefResourceHandler> Opened(const std::string& url, int64_t& length) {
  CefRefPtr<CefRequest> request = new FakeRequest(url);
  CefRefPtr<CefResourceHandler> handler = TAppSchemeHandler::Create(nullptr, nullptr, "app", request);
  bool handle = false;
  // Open comes before GetResponseHeaders, as in the framework, because the length is known only
  // once the file is open.
  EXPECT_TRUE(handler->Open(request, handle, nullptr));
  CefRefPtr<FakeResponse> response = new FakeResponse;
  CefString redirect;
  handler->GetResponseHeaders(response.get(), length, redirect);
  return handler;
}

// Gives each test a fresh folder tree, so a test may rewrite files without disturbing the next
// one.
class AppSchemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.path() / "web";
    std::filesystem::create_directories(root / "sub" / "dir");
    std::filesystem::create_directories(root / "images");
    WriteText(root / "index.html", "<html></html>");
    WriteText(root / "sub" / "dir" / "app.js", "let x = 1;");
    WriteText(root / "logo.PNG", "png");
    WriteText(root / "My File.txt", "spaced");
    WriteText(root / "a b.txt", "blank");
    WriteText(root / "a+b.txt", "plus");
    WriteText(root / "a..b.txt", "dots");
    WriteText(root / std::u8string(u8"\u00E4.css"), "umlaut");  // the name as UTF-8, as URLs spell it
    WriteText(root / "data.bin", "bin");
    WriteText(root / "README", "readme");
    WriteText(root / "empty.txt", "");
    WriteText(root / "100%.txt", "percent");
    WriteText(dir / "secret.txt", "secret");  // beside the root, never served
    // The closing "/" is needed because root and relative path are simply joined: without it,
    // "web" and "index.html" would become "webindex.html".
    SetAppSchemeRootPath(root.string() + "/");
  }
  // The root outlives the fixture, being process-wide. Clearing it keeps later tests from being
  // served out of a folder that is gone.
  void TearDown() override { SetAppSchemeRootPath(""); }
  TempDir dir;
  std::filesystem::path root;
};

// The rows also pin how a URL is read: the host name does not matter, the query and fragment are
// dropped, "+" stays a plus, and the case of "PNG" is ignored. "100%%.txt" reaches the file
// "100%.txt", whereas a single "%" there is refused, as NothingToServeIs404 shows.
TEST_F(AppSchemeTest, ServesFilesWithTheirTypeAndFixedHeaders) {
  struct Case {
    const char* url;
    const char* body;
    const char* mime;
  } cases[] = {
      {"app://ui/index.html", "<html></html>", "text/html"},
      {"app://ui/sub/dir/app.js?v=3#top", "let x = 1;", "text/javascript"},
      {"app://anything/logo.PNG", "png", "image/png"},
      {"app://ui/My%20File.txt", "spaced", "text/plain"},
      {"app://ui/a+b.txt", "plus", "text/plain"},
      {"app://ui/a%20b.txt", "blank", "text/plain"},
      {"app://ui/a..b.txt", "dots", "text/plain"},
      {"app://ui/%C3%A4.css", "umlaut", "text/css"},
      {"app://ui/data.bin", "bin", "application/octet-stream"},
      {"app://ui/README", "readme", "application/octet-stream"},
      {"app://ui/100%%.txt", "percent", "text/plain"},
  };
  for (const auto& c : cases) {
    Answer a = Fetch(c.url);
    EXPECT_EQ(a.status, 200) << c.url;
    EXPECT_EQ(a.statusText, "OK") << c.url;
    EXPECT_EQ(a.mimeType, c.mime) << c.url;
    EXPECT_EQ(a.body, c.body) << c.url;
    EXPECT_EQ(a.length, static_cast<int64_t>(std::string(c.body).size())) << c.url;
    EXPECT_EQ(a.headers["Cache-Control"], "no-cache") << c.url;
    EXPECT_EQ(a.headers["Content-Length"], std::to_string(a.length)) << c.url;
    EXPECT_EQ(a.headers["Accept-Ranges"], "bytes") << c.url;
    EXPECT_EQ(a.headers["ETag"].front(), '"') << c.url;
    EXPECT_EQ(a.headers["Last-Modified"].substr(a.headers["Last-Modified"].size() - 4), " GMT") << c.url;
    // Exactly the five headers checked above. The request named no origin, so neither
    // Access-Control-Allow-Origin nor Vary may appear.
    EXPECT_EQ(a.headers.size(), 5u) << c.url;
  }
}

// Requests from other origins may read the application's files only when they are app:// pages
// too: every other origin (a web page, data:, a sandboxed frame's "null") gets no CORS header, so
// the engine keeps the answer from it. Refusals say the same.
TEST_F(AppSchemeTest, OnlyAppOriginsMayReadAcrossOrigins) {
  struct Case {
    const char* origin;
    bool allowed;
  };
  for (const Case& c : {Case{"app://other", true}, Case{"app://ui", true}, Case{"http://127.0.0.1:8000", false},
                        Case{"null", false}, Case{"https://evil.example", false}, Case{"app://ui\r\nX: y", false}}) {
    // The missing file shows that the rule does not depend on whether something was found.
    for (const char* url : {"app://ui/index.html", "app://ui/missing.html"}) {
      Answer a = Fetch(url, 64 * 1024, c.origin);
      EXPECT_EQ(a.headers.count("Access-Control-Allow-Origin") ? a.headers["Access-Control-Allow-Origin"] : "none",
                c.allowed ? c.origin : "none")
          << c.origin << " " << url;
      EXPECT_EQ(a.headers.count("Vary") ? a.headers["Vary"] : "none", c.allowed ? "Origin" : "none") << c.origin;
    }
  }
}

// The URL at which a granted file is read, as the viewer page writes it: the absolute path after
// app://disk/, "/" for its separators, a blank as %20.
std::string DiskUrl(const std::filesystem::path& file) {
  std::string path = file.string();
  std::string url = path.rfind('/', 0) == 0 ? "app://disk" : "app://disk/";
  // Only the blank is escaped, which is enough as long as the names used here hold no "%", "?" or
  // "#".
  for (char c : path) url += c == '\\' ? "/" : c == ' ' ? "%20" : std::string(1, c);
  return url;
}

// A file beyond the root is served only as the host granted it, and only while it is granted.
TEST_F(AppSchemeTest, AGrantedFileAloneIsServedFromTheDisk) {
  const std::filesystem::path models = dir / "models";
  std::filesystem::create_directories(models);
  WriteText(models / "house 1.obj", "v 0 0 0");
  WriteText(models / "other.obj", "v 1 1 1");
  const std::string url = DiskUrl(models / "house 1.obj");
  EXPECT_EQ(Fetch(url).status, 404) << "not yet granted";
  GrantAppSchemeFile((models / "house 1.obj").string());
  GrantAppSchemeFile("relative.obj");  // grants nothing
  Answer a = Fetch(url);
  EXPECT_EQ(a.status, 200) << url;
  EXPECT_EQ(a.body, "v 0 0 0");
  EXPECT_EQ(a.mimeType, "application/octet-stream");
  // There is no folder "x", so the ".." has to be resolved in the text of the path before the
  // grant is looked up.
  EXPECT_EQ(Fetch(DiskUrl(models / "x" / ".." / "house 1.obj")).body, "v 0 0 0");
  for (const std::string& other : {DiskUrl(models / "other.obj"), DiskUrl(models),
                                   std::string("app://disk/relative.obj"), DiskUrl(root / "index.html")})
    EXPECT_EQ(Fetch(other).status, 404) << other;
  RevokeAppSchemeFile((models / "house 1.obj").string());
  EXPECT_EQ(Fetch(url).status, 404) << "revoked";
}

TEST_F(AppSchemeTest, NothingToServeIs404) {
  const std::string longName = "app://ui/" + std::string(5000, 'n') + ".txt";  // longer than a file system takes
  // In turn: no path at all, folders, a missing file, a broken escape, a file used as a folder, a
  // byte that is not UTF-8, and a name too long to open. Each has to end as a plain 404 and not as
  // a 500.
  for (const std::string& url : {std::string("app://ui"), std::string("app://ui/"), std::string("app://ui/images/"),
                                 std::string("app://ui/missing.html"), std::string("app://ui/100%.txt"),
                                 std::string("app://ui/index.html/x"), std::string("app://ui/%FF.txt"), longName}) {
    Answer a = Fetch(url);
    EXPECT_EQ(a.status, 404) << url;
    EXPECT_EQ(a.statusText, "Not Found") << url;
    EXPECT_EQ(a.mimeType, "text/plain") << url;
    EXPECT_EQ(a.length, 0) << url;
    EXPECT_EQ(a.body, "") << url;
    EXPECT_EQ(a.pieces, std::vector<int>{0}) << url;
    // Just the two headers each answer has: there is no file, so there are no validators and no
    // Cache-Control.
    EXPECT_EQ(a.headers, (std::map<std::string, std::string>{{"Content-Length", "0"}, {"Accept-Ranges", "bytes"}}))
        << url;
  }
}

TEST_F(AppSchemeTest, NoWayOutOfTheRoot) {
  // Decoded once, "%252E%252E" names this folder, which holds no secret.txt. Decoded twice it
  // would become ".." and reach the file beside the root.
  std::filesystem::create_directories(root / "%2E%2E");  // a real folder named like an escape
  const char* attempts[] = {
      "app://ui/../secret.txt",        "app://ui/%2E%2E/secret.txt",
      "app://ui/%2e%2E/secret.txt",    "app://ui/.%2e/secret.txt",
      "app://ui/sub/../../secret.txt", "app://ui/%252E%252E/secret.txt",
      "app://ui/..%5Csecret.txt",      "app://ui/%2E%2E%5Csecret.txt",
      "app://ui/..\\secret.txt",       "app://ui/sub/..%2F..%2Fsecret.txt",
      "app://ui/%2E%2E%2Fsecret.txt",  "app://ui/notes..txt",
      "app://ui/secret.txt%00.html",   "app://ui/%C0%AE%C0%AE/secret.txt",
  };
  // The file beside the root does exist, so a path that got out would show up as status 200 with
  // the body "secret". The 404s are therefore not due to a missing target, save for names such as
  // "notes..txt" that exist nowhere.
  for (const char* url : attempts) {
    Answer a = Fetch(url);
    EXPECT_EQ(a.status, 404) << url;
    EXPECT_EQ(a.body, "") << url;
  }
}

TEST_F(AppSchemeTest, ReadsInPiecesOfAtMostTheSizeAsked) {
  std::string big(2500, '\0');
  // The alphabet repeats every 26 bytes, and 1000 is no multiple of 26, so the second piece starts
  // at "m" and not at "a". A piece sent twice or from a wrong offset would spoil the comparison.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  WriteText(root / "big.txt", big);
  Answer a = Fetch("app://ui/big.txt", 1000);
  // 2500 bytes at 1000 a time: two full pieces, the remaining 500, then the 0 that ends the body.
  EXPECT_EQ(a.pieces, (std::vector<int>{1000, 1000, 500, 0}));
  EXPECT_EQ(a.body, big);
  EXPECT_EQ(a.length, 2500);

  Answer empty = Fetch("app://ui/empty.txt");
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.length, 0);
  EXPECT_EQ(empty.pieces, std::vector<int>{0});  // the first Read already ends it
}

// Both requests use the same URL with a write in between, so contents kept from the first one
// would show in the second.
TEST_F(AppSchemeTest, EveryRequestReadsTheDiskAgain) {
  EXPECT_EQ(Fetch("app://ui/index.html").body, "<html></html>");
  WriteText(root / "index.html", "changed");
  EXPECT_EQ(Fetch("app://ui/index.html").body, "changed");
}

// Ranges of bytes: 206 with the part and where it lies, 416 for one beyond the end; a file of more
// than 4 GiB (sparse) is read near its end without being read whole.
TEST_F(AppSchemeTest, RangesOfAFileOfAnySize) {
  const std::string text = "0123456789";
  WriteText(root / "ten.txt", text);
  // With ten bytes, "bytes=-2" means the last two, 8 to 9, and "bytes=0-99" is cut to end at 9.
  // "bytes=10-" starts just past the last byte and is a 416. A reversed range and a list of ranges
  // are ignored, and the whole file goes with a 200.
  struct Case {
    const char* range;
    int status;
    const char* body;
    const char* contentRange;
  } cases[] = {{"bytes=2-4", 206, "234", "bytes 2-4/10"}, {"bytes=7-", 206, "789", "bytes 7-9/10"},
               {"bytes=-2", 206, "89", "bytes 8-9/10"},   {"bytes=0-99", 206, "0123456789", "bytes 0-9/10"},
               {"bytes=10-", 416, "", "bytes */10"},      {"bytes=4-2", 200, "0123456789", ""},
               {"bytes=0-1, 4-5", 200, "0123456789", ""}};
  for (const Case& c : cases) {
    // A piece size of 2 splits the longer ranges over several reads: "bytes=2-4" arrives as 2
    // bytes and then 1, so the end of the range must hold across calls.
    Answer a = Fetch("app://ui/ten.txt", 2, "", {{"Range", c.range}});
    EXPECT_EQ(a.status, c.status) << c.range;
    EXPECT_EQ(a.body, c.body) << c.range;
    EXPECT_EQ(a.length, static_cast<int64_t>(std::string(c.body).size())) << c.range;
    EXPECT_EQ(a.headers["Content-Length"], std::to_string(a.length)) << c.range;
    EXPECT_EQ(a.headers.count("Content-Range") ? a.headers["Content-Range"] : "", c.contentRange) << c.range;
    EXPECT_EQ(a.headers["Accept-Ranges"], "bytes") << c.range;
  }
  EXPECT_EQ(Fetch("app://ui/ten.txt", 64, "", {{"Range", "bytes=2-4"}}).statusText, "Partial Content");
  EXPECT_EQ(Fetch("app://ui/ten.txt", 64, "", {{"Range", "bytes=10-"}}).statusText, "Range Not Satisfiable");

  // 4294967396 bytes, more than 32 bits can count, so a size or offset cut to 32 bits anywhere on
  // the way would give wrong numbers.
  const std::uint64_t huge = (std::uint64_t{4} << 30) + 100;
  {
    std::ofstream out(root / "huge.bin", std::ios::binary);
    // Leaves a gap and writes the last six bytes, so the file has its full size without its
    // contents being written. The inner block closes the stream before the size is checked.
    out.seekp(static_cast<std::streamoff>(huge - 6));
    out << "theend";
  }
  ASSERT_EQ(std::filesystem::file_size(root / "huge.bin"), huge);
  Answer end = Fetch("app://ui/huge.bin", 64 * 1024, "", {{"Range", "bytes=" + std::to_string(huge - 8) + "-"}});
  EXPECT_EQ(end.status, 206);
  // The range starts eight bytes before the end: two bytes of the gap, which read as zero, and
  // then the six written ones.
  EXPECT_EQ(end.body, std::string(2, '\0') + "theend");
  EXPECT_EQ(end.headers["Content-Range"],
            "bytes " + std::to_string(huge - 8) + "-" + std::to_string(huge - 1) + "/" + std::to_string(huge));
  Answer past = Fetch("app://ui/huge.bin", 64 * 1024, "", {{"Range", "bytes=" + std::to_string(huge) + "-"}});
  EXPECT_EQ(past.status, 416);
  EXPECT_EQ(past.headers["Content-Range"], "bytes */" + std::to_string(huge));
  // The whole of it is announced at its size (the engine reads what it wants of it).
  int64_t length = 0;
  CefRefPtr<CefResourceHandler> handler = Opened("app://ui/huge.bin", length);
  EXPECT_EQ(length, static_cast<int64_t>(huge));
  // Gives up the body without reading it and closes the file.
  handler->Cancel();
}

// The version the engine holds, named by its tag or its time, is not sent again; a range of another
// version gets the whole file.
TEST_F(AppSchemeTest, ValidatorsAndConditions) {
  Answer first = Fetch("app://ui/index.html");
  // Taken from a real answer, since both depend on the moment the file was written.
  const std::string tag = first.headers["ETag"], date = first.headers["Last-Modified"];
  // A weak tag "W/" matches its strong form, and one match in a list is enough. A date that cannot
  // be parsed counts as no condition. If-Range works the other way round: a match keeps the range,
  // and a mismatch sends the whole file.
  struct Case {
    std::map<std::string, std::string> headers;
    int status;
  } cases[] = {
      {{{"If-None-Match", tag}}, 304},
      {{{"If-None-Match", "\"other\", W/" + tag}}, 304},
      {{{"If-None-Match", "*"}}, 304},
      {{{"If-None-Match", "\"other\""}}, 200},
      {{{"If-Modified-Since", date}}, 304},
      {{{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200},
      {{{"If-Modified-Since", "not a date"}}, 200},
      {{{"If-None-Match", "\"other\""}, {"If-Modified-Since", date}}, 200},  // the tags decide
      {{{"Range", "bytes=0-1"}, {"If-Range", tag}}, 206},
      {{{"Range", "bytes=0-1"}, {"If-Range", date}}, 206},
      {{{"Range", "bytes=0-1"}, {"If-Range", "\"other\""}}, 200},
  };
  for (const Case& c : cases) {
    Answer a = Fetch("app://ui/index.html", 64 * 1024, "", c.headers);
    EXPECT_EQ(a.status, c.status) << c.headers.begin()->second;
    if (c.status == 304) {
      EXPECT_EQ(a.body, "");
      EXPECT_EQ(a.statusText, "Not Modified");
      EXPECT_EQ(a.headers["ETag"], tag);
    }
  }
  // Another version has another tag.
  WriteText(root / "index.html", "<html>changed</html>");
  // The new text has 20 bytes and the old one 13. As the tag is made from size and time, it
  // differs even if both writes got the same timestamp.
  Answer changed = Fetch("app://ui/index.html", 64 * 1024, "", {{"If-None-Match", tag}});
  EXPECT_EQ(changed.status, 200);
  EXPECT_NE(changed.headers["ETag"], tag);
  EXPECT_EQ(changed.body, "<html>changed</html>");
}

// A file written while it is served ends its body with an error, after the bytes of the version
// announced: never with bytes of the new one.
TEST_F(AppSchemeTest, AFileChangedWhileServedEndsInAnError) {
  WriteText(root / "scene.bin", std::string(3000, 'a'));
  // Sets the file's time back an hour, so the rewrite below surely gets a different one, even
  // where the file system's clock is coarse.
  std::filesystem::last_write_time(root / "scene.bin",
                                   std::filesystem::last_write_time(root / "scene.bin") - std::chrono::hours(1));
  int64_t length = 0;
  CefRefPtr<CefResourceHandler> handler = Opened("app://ui/scene.bin", length);
  EXPECT_EQ(length, 3000);
  char piece[1000];
  int n = 0;
  ASSERT_TRUE(handler->Read(piece, sizeof piece, n, nullptr));
  EXPECT_EQ(std::string(piece, static_cast<size_t>(n)), std::string(1000, 'a'));
  // The same length as before, so the size cannot give the change away; the modification time has
  // to.
  WriteText(root / "scene.bin", std::string(3000, 'b'));
  EXPECT_FALSE(handler->Read(piece, sizeof piece, n, nullptr));
  EXPECT_LT(n, 0) << "a failure, not the end of a whole body";
}

TEST(AppScheme, EmptyRootAnswersEverything404) {
  SetAppSchemeRootPath("");
  EXPECT_EQ(Fetch("app://ui/index.html").status, 404);
}

TEST(AppScheme, AFileThatCannotBeReadIs500) {
  // Tests run as root, which reads past permission bits; this process's memory file is a regular
  // file whose reading from the start fails.
  SetAppSchemeRootPath("/proc/self/");
  Answer a = Fetch("app://ui/mem");
  EXPECT_EQ(a.status, 500);
  // Open changes just the number on this path, so the text is still the one set for 404.
  EXPECT_EQ(a.statusText, "Not Found");
  EXPECT_EQ(a.mimeType, "text/plain");
  EXPECT_EQ(a.length, 0);
  EXPECT_EQ(a.headers, (std::map<std::string, std::string>{{"Content-Length", "0"}, {"Accept-Ranges", "bytes"}}));
  SetAppSchemeRootPath("");
}

TEST(AppScheme, NoRequestIs404) {
  // A root is set so that the 404 comes from the missing request and not from an empty root.
  SetAppSchemeRootPath("/");
  CefRefPtr<CefResourceHandler> handler = TAppSchemeHandler::Create(nullptr, nullptr, "app", nullptr);
  bool handle = false;
  EXPECT_TRUE(handler->Open(nullptr, handle, nullptr));
  EXPECT_TRUE(handle);
  CefRefPtr<FakeResponse> response = new FakeResponse;
  int64_t length = -1;
  CefString redirect;
  // The headers must also work without a request: the state Open set up before returning is enough
  // for them.
  handler->GetResponseHeaders(response.get(), length, redirect);
  EXPECT_EQ(response->status, 404);
  SetAppSchemeRootPath("");
}

}  // namespace
