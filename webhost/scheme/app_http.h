#pragma once
// The HTTP side of serving a file: byte ranges, validators (Last-Modified, ETag) and the
// conditions a request puts on them. Pure functions, safe to call from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mvcef {

// What a Range header asks of a file of `size` bytes. Only one range of bytes is served: a header
// that is not "bytes=a-b", "bytes=a-" or "bytes=-n" (several ranges, another unit, a malformed
// one) is ignored, and the whole file is served, as HTTP allows.
struct ByteRange {
  enum Kind { kWhole, kPart, kUnsatisfiable } kind = kWhole;
  std::uint64_t first = 0, last = 0;  // kPart: the bytes first..last, both included
};
ByteRange ParseRange(std::string_view header, std::uint64_t size);

// A time as HTTP writes it ("Tue, 15 Dec 2026 10:00:00 GMT"), from seconds since 1970.
std::string HttpDate(std::int64_t seconds);
// The seconds of an HTTP date in that form (the one HTTP/1.1 senders use); nothing for any other.
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

// The entity tag of a version of a file: its size and time of last change (in nanoseconds),
// quoted ("\"1f4-18a2b3c4d5e6f708\"").
std::string EntityTag(std::uint64_t size, std::int64_t modifiedNs);
// Whether an If-None-Match or If-Range list ("*", or tags separated by commas, weak ones marked
// W/) names `tag` (compared without regard to weakness).
bool TagListMatches(std::string_view list, std::string_view tag);

}  // namespace mvcef
