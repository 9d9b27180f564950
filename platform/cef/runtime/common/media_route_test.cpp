/*
 * Checks which URLs count as media files, that a routed URL converts back to the exact original,
 * and that changing any checked part of a route makes it come back empty. Time is passed in as a
 * plain number, so expiry is tested without a clock.
 */
#include "platform/cef/runtime/common/media_route.h"

#include <gtest/gtest.h>

namespace cefrt {
namespace {

TEST(MediaRoute, MediaFilesByTheirExtension) {
  for (const char* url : {"app://ui/tone.wav", "app://ui/intro.WebM?t=3#x", "app://ui/a/b.mp4", "app://ui/s.ogg",
                          "app://disk/C:/v/clip.m4v"})
    EXPECT_TRUE(IsMediaUrl(url)) << url;
  // The near misses put a media extension in the host, a directory, the query or before the real
  // extension.
  for (const char* url : {"app://ui/index.html", "app://ui/wav", "app://ui/x.wav/", "app://ui/x.webm.js",
                          "app://ui/page?file=x.mp4", "app://ui.mp4/", ""})
    EXPECT_FALSE(IsMediaUrl(url)) << url;
}

TEST(MediaRoute, URLsThereAndBack) {
  const std::string base = "http://127.0.0.1:4711/", secret = "0123abcd";
  for (const char* url : {"app://ui/tone.wav", "app://disk/C:/v/a%20b.mp4?x=1"}) {
    const std::string routed = MediaRouteUrl(base, secret, url, 1000);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    ASSERT_EQ(routed.rfind(base + "1000-", 0), 0u) << routed;
    EXPECT_EQ(routed.find(secret), std::string::npos) << "the secret is in the URL: " << routed;
    const std::string rest = routed.substr(base.size());
    EXPECT_EQ(UrlOfMediaRoute(rest, secret, 999), url);
    EXPECT_EQ(UrlOfMediaRoute(rest, secret, 1000), url);
    EXPECT_EQ(UrlOfMediaRoute(rest, secret, -1), url) << "whenever";
  }
  EXPECT_EQ(MediaRouteUrl(base, secret, "no scheme", 1000), "");
  // A scheme must begin with a letter, so "1x" is refused even though "://" is present.
  EXPECT_EQ(MediaRouteUrl(base, secret, "1x://ui/a.wav", 1000), "");
}

// A route URL a script has read opens that one file for a short while, and nothing else.
TEST(MediaRoute, ATokenIsGoodForItsOneFileUntilItExpires) {
  const std::string base = "http://127.0.0.1:4711/", secret = "0123abcd";
  const std::string rest = MediaRouteUrl(base, secret, "app://ui/tone.wav", 1000).substr(base.size());
  const std::string token = rest.substr(0, rest.find('/'));
  EXPECT_EQ(UrlOfMediaRoute(rest, secret, 1001), "") << "expired";
  EXPECT_EQ(UrlOfMediaRoute(rest, "another secret", 999), "");
  EXPECT_EQ(UrlOfMediaRoute(token + "/app/ui/other.wav", secret, 999), "") << "another file";
  EXPECT_EQ(UrlOfMediaRoute(token + "/app/disk/home/me/plan.dwg", secret, 999), "");
  // Dropping four characters removes "1000" and keeps the dash and hash, so an old hash is
  // presented with expiry 9999.
  EXPECT_EQ(UrlOfMediaRoute("9999" + token.substr(4) + "/app/ui/tone.wav", secret, 999), "") << "a later expiry";
  // "01000" would parse to the same number and match the token, so only the leading-zero rule
  // refuses it.
  EXPECT_EQ(UrlOfMediaRoute("0" + token + "/app/ui/tone.wav", secret, 999), "") << "the same expiry, written again";
  // These fail on shape, before any token comparison: a missing slash or dash, no digits, 20
  // digits, or ".." where the scheme belongs.
  for (const char* bad : {"", "app", "/ui/a.wav", "1000/app/ui/tone.wav", "-abc/app/ui/tone.wav",
                          "99999999999999999999-abc/app/ui/tone.wav", "1000-x/../app/x.wav"})
    EXPECT_EQ(UrlOfMediaRoute(bad, secret, 999), "") << bad;
}

}  // namespace
}  // namespace cefrt
