/*
 * Pins the URL and path rules with tables of inputs and expected results; for the functions that
 * yield paths or origins, an empty string stands for a refusal. MapAppUrl is tested with Windows
 * paths on every platform, because it handles them as plain text, whereas GrantablePath and
 * GrantedFileOfUrl have expectations for each platform. The table loops use EXPECT and print the
 * input, so one failing row neither hides the others nor stays anonymous.
 */
#include "webhost/scheme/app_url.h"

#include <gtest/gtest.h>

namespace mvcef {
namespace {

// Ends with a separator because MapAppUrl appends the path directly. The folder need not exist:
// nothing here opens a file.
const std::string kRoot = "C:\\Web\\";

TEST(MapAppUrl, UrlFormsMapUnderTheRoot) {
  struct Case {
    const char* url;
    std::string path;
  } cases[] = {
      {"app://ui/index.html", kRoot + "index.html"},
      {"app://ui/sub/dir/app.js?v=3#top", kRoot + "sub\\dir\\app.js"},
      {"app://anything/logo.PNG", kRoot + "logo.PNG"},
      {"app://ui/My%20File.txt", kRoot + "My File.txt"},
      {"app://ui/a+b.txt", kRoot + "a+b.txt"},  // a plus in a path is a plus
      {"app://ui/a..b.txt", kRoot + "a..b.txt"},
      {"app://ui/notes..", kRoot + "notes.."},
      {"app://ui/.hidden/x", kRoot + ".hidden\\x"},
      {"app://ui/100%%.txt", kRoot + "100%.txt"},
      {"app://ui/%C3%A4.css", kRoot + "\xC3\xA4.css"},
      {"app://ui/x.js#frag?not-a-query", kRoot + "x.js"},
      {"app://ui/?q=1/2", kRoot},  // the query goes first: no path is left
      {"app://ui", kRoot},         // the root folder itself: not a file, so a 404 when opened
      {"app://ui/", kRoot},
      {"app://ui/%252E%252E/x", kRoot + "%2E%2E\\x"},  // decoded once: a name inside the root
      {"app://ui/images/", kRoot + "images\\"},
      {"ui/page.html", kRoot + "page.html"},  // no scheme: the host still goes
  };
  for (const auto& c : cases) EXPECT_EQ(MapAppUrl(c.url, kRoot), c.path) << c.url;
}

// Two kinds of refusal share the empty answer: names that climb once decoded, and text that
// DecodeUrlPath rejects before any name is looked at. "sub/.." is refused although it would end at
// the root, because MapAppUrl does not resolve such names.
TEST(MapAppUrl, RefusesEveryWayOfClimbingOut) {
  const char* attempts[] = {
      "app://ui/../secret.txt",
      "app://ui/%2E%2E/secret.txt",
      "app://ui/%2e%2e/secret.txt",
      "app://ui/.%2E/secret.txt",
      "app://ui/sub/../../secret.txt",
      "app://ui/..%5Csecret.txt",
      "app://ui/%2E%2E%5Csecret.txt",
      "app://ui/..\\secret.txt",
      "app://ui/sub/..",
      "app://ui/...\\secret.txt",  // Windows drops a name's trailing dots and blanks
      "app://ui/.. /secret.txt",
      "app://ui/. ./secret.txt",
      "app://ui/%2E%2E%20/secret.txt",
      "app://ui/100%.txt",  // "%" without two hex digits
      "app://ui/end%",
      "app://ui/end%4",
      "app://ui/%G0.txt",
      "app://ui/nul%00.txt/../../x",  // a decoded NUL
      "app://ui/evil%00.html",
      "app://ui/%C3.css",         // cut-off UTF-8
      "app://ui/%FF.css",         // not UTF-8
      "app://ui/%C0%AE%C0%AE/x",  // overlong dots
      "app://ui/%ED%A0%80.txt",   // a surrogate
  };
  for (const char* url : attempts) EXPECT_EQ(MapAppUrl(url, kRoot), "") << url;
}

TEST(DecodeUrlPath, Escapes) {
  // "%41" is 4 * 16 + 1 = 65, the letter "A"; "%%" shrinks to one "%", and the plus stays a plus.
  EXPECT_EQ(DecodeUrlPath("a%41%%b+c%20d"), "aA%b+c d");
  EXPECT_EQ(DecodeUrlPath("%e2%82%ac"), "\xE2\x82\xAC");
  // The longest form, four bytes, giving 0x1F600; this is above the 0x10000 that four bytes
  // require.
  EXPECT_EQ(DecodeUrlPath("%F0%9F%98%80"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(DecodeUrlPath("%F4%90%80%80"), std::nullopt);  // beyond U+10FFFF
}

// The mixed-case rows show that case is ignored. The last rows must miss: an unknown extension,
// none at all, one without its dot, and ".htmlx", which shows that a matching beginning is not
// enough.
TEST(MimeTypeFromExtension, WholeTableIgnoringCase) {
  struct Case {
    const char* extension;
    const char* type;
  } cases[] = {
      {".html", "text/html"},
      {".HTM", "text/html"},
      {".js", "text/javascript"},
      {".Mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".wasm", "application/wasm"},
      {".SVG", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".JPEG", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".bmp", "image/bmp"},
      {".ktx2", "image/ktx2"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".glb", "model/gltf-binary"},
      {".gltf", "model/gltf+json"},
      {".txt", "text/plain"},
      {".xml", "application/xml"},
      {".bin", "application/octet-stream"},
      {"", "application/octet-stream"},
      {"html", "application/octet-stream"},
      {".htmlx", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(MimeTypeFromExtension(c.extension), c.type) << c.extension;
}

TEST(PathExtension, OnlyInTheLastPathElement) {
  EXPECT_EQ(PathExtension("C:\\Web\\a.b\\logo.PNG"), ".PNG");
  EXPECT_EQ(PathExtension("C:\\Web\\a.b\\README"), "");
  EXPECT_EQ(PathExtension("/web/a.b/README"), "");
  // The colon after the last dot rules the extension out, just as a separator would.
  EXPECT_EQ(PathExtension("C:.x:y"), "");
  EXPECT_EQ(PathExtension("archive.tar.gz"), ".gz");
}

}  // namespace
}  // namespace mvcef

namespace {

// Which requests' origins may read an answer: app:// origins only, written as a page's origin is.
TEST(AppOrigin, OnlyAppOriginsAreLetRead) {
  struct Case {
    const char* origin;
    // Empty for a refusal, otherwise the origin exactly as sent, capitals included.
    const char* allowed;
  };
  for (const Case& c :
       {Case{"app://ui", "app://ui"}, Case{"app://other", "app://other"}, Case{"APP://ui:8080", "APP://ui:8080"},
        Case{"", ""}, Case{"null", ""}, Case{"app://", ""}, Case{"http://127.0.0.1:8000", ""}, Case{"https://app", ""},
        Case{"file://", ""}, Case{"app://ui/path", ""}, Case{"app://ui\r\nX-Evil: 1", ""},
        Case{"app://ui, http://a", ""}, Case{" app://ui", ""}})
    EXPECT_EQ(mvcef::AppOrigin(c.origin), c.allowed) << c.origin;
}

}  // namespace

namespace {

TEST(GrantablePath, AbsolutePathsInOneForm) {
  struct Case {
    const char* path;
    const char* kept;
  };
#ifdef _WIN32
  // "C:" and "\a.obj" lack a full drive or server prefix. "C:\" has one but leaves no segment, so
  // it is empty for another reason.
  const Case cases[] = {{"C:\\m\\a.obj", "C:\\m\\a.obj"},
                        {"C:/m//./a.obj", "C:\\m\\a.obj"},
                        {"C:\\m\\x\\..\\a.obj", "C:\\m\\a.obj"},
                        {"\\\\server\\share\\a.obj", "\\\\server\\share\\a.obj"},
                        {"//server/share/a.obj", "\\\\server\\share\\a.obj"},
                        {"a.obj", ""},
                        {"", ""},
                        {"C:", ""},
                        {"\\a.obj", ""},
                        {"C:\\", ""}};
#else
  // In "/../../a.obj" both ".." find nothing to remove and are ignored, so the path stays at the
  // root.
  const Case cases[] = {{"/home/u/a.obj", "/home/u/a.obj"},
                        {"/home//u/./a.obj", "/home/u/a.obj"},
                        {"/home/u/x/../a.obj", "/home/u/a.obj"},
                        {"/../../a.obj", "/a.obj"},
                        {"a.obj", ""},
                        {"", ""},
                        {"/", ""},
                        {"./a.obj", ""}};
#endif
  for (const Case& c : cases) EXPECT_EQ(mvcef::GrantablePath(c.path), c.kept) << c.path;
}

TEST(GrantedFileOfUrl, TheDiskHostNamesAnAbsolutePath) {
#ifdef _WIN32
  // The cut at "?" takes "#y" along, "%20" becomes a blank, and GrantablePath turns the slashes.
  EXPECT_EQ(mvcef::GrantedFileOfUrl("app://disk/C:/m/My%20Scene.obj?x#y"), "C:\\m\\My Scene.obj");
  EXPECT_EQ(mvcef::GrantedFileOfUrl("app://DISK/C:/m/../v/a.obj"), "C:\\v\\a.obj");
  // The first of the three slashes ends the host; the other two begin the server path.
  EXPECT_EQ(mvcef::GrantedFileOfUrl("app://disk///server/share/a.obj"), "\\\\server\\share\\a.obj");
  EXPECT_EQ(mvcef::GrantedFileOfUrl("app://disk/m/a.obj"), "");  // no drive
#else
  EXPECT_EQ(mvcef::GrantedFileOfUrl("app://disk/home/u/My%20Scene.obj?x#y"), "/home/u/My Scene.obj");
  EXPECT_EQ(mvcef::GrantedFileOfUrl("app://DISK/home/u/../v/a.obj"), "/home/v/a.obj");
#endif
  // These three fail in turn at the host, at the missing "/" after it, and at an escape without
  // hexadecimal digits.
  EXPECT_EQ(mvcef::GrantedFileOfUrl("app://ui/home/u/a.obj"), "");
  EXPECT_EQ(mvcef::GrantedFileOfUrl("app://disk"), "");
  EXPECT_EQ(mvcef::GrantedFileOfUrl("app://disk/%zz"), "");
  // The same URL gave no path above: recognising the host and decoding the path are separate
  // questions.
  EXPECT_TRUE(mvcef::IsGrantedFileUrl("app://disk/%zz"));
  EXPECT_FALSE(mvcef::IsGrantedFileUrl("app://diskette/a"));
}

}  // namespace
