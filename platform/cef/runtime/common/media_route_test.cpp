/*
 * Checks which URLs count as media and that routing a URL and undoing it gives the same URL, query
 * and percent escapes included. Inputs without a usable scheme must give an empty string.
 */
#include "platform/cef/runtime/common/media_route.h"

#include <gtest/gtest.h>

namespace cefrt {
namespace {

TEST(MediaRoute, MediaFilesByTheirExtension) {
  for (const char* url : {"app://ui/tone.wav", "app://ui/intro.WebM?t=3#x", "app://ui/a/b.mp4", "app://ui/s.ogg",
                          "app://disk/C:/v/clip.m4v"})
    EXPECT_TRUE(IsMediaUrl(url)) << url;
  // Covers extensions in the wrong place: in the query, in the host, before a trailing slash, or
  // followed by another extension.
  for (const char* url : {"app://ui/index.html", "app://ui/wav", "app://ui/x.wav/", "app://ui/x.webm.js",
                          "app://ui/page?file=x.mp4", "app://ui.mp4/", ""})
    EXPECT_FALSE(IsMediaUrl(url)) << url;
}

TEST(MediaRoute, URLsThereAndBack) {
  const std::string base = "http://127.0.0.1:4711/0123abcd/";
  struct Case {
    const char* url;
    const char* routed;
  } cases[] = {{"app://ui/tone.wav", "http://127.0.0.1:4711/0123abcd/app/ui/tone.wav"},
               {"app://disk/C:/v/a%20b.mp4?x=1", "http://127.0.0.1:4711/0123abcd/app/disk/C:/v/a%20b.mp4?x=1"}};
  for (const Case& c : cases) {
    EXPECT_EQ(MediaRouteUrl(base, c.url), c.routed);
    // The reverse mapping takes only what follows the base, so the base is cut off first.
    EXPECT_EQ(UrlOfMediaRoute(std::string(c.routed).substr(base.size())), c.url);
  }
  EXPECT_EQ(MediaRouteUrl(base, "no scheme"), "");
  // A scheme cannot start with a digit.
  EXPECT_EQ(MediaRouteUrl(base, "1x://ui/a.wav"), "");
  for (const char* rest : {"", "app", "/ui/a.wav", "a b/ui/x.wav", "../app/x.wav"})
    EXPECT_EQ(UrlOfMediaRoute(rest), "") << rest;
}

}  // namespace
}  // namespace cefrt
