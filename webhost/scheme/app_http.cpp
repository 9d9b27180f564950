/*
 * Turns request header text into byte ranges, times and tag matches, and a file's size and change
 * time into the text of response headers. Header text is trimmed and cut into pieces first, and a
 * piece that must be a number has to be one from end to end. Text of another form is no error: it
 * comes back as kWhole, an empty optional or false. Dates go through a count of days since 1970 in
 * integer arithmetic, so no time zone plays a part.
 */
#include "webhost/scheme/app_http.h"

#include <charconv>
#include <cstdio>

namespace mvcef {

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// All of `s` as a decimal number; nothing for an empty text, a sign or anything else in it.
std::optional<std::uint64_t> Number(std::string_view s) {
  std::uint64_t n = 0;
  // A value past 64 bits sets ec, so 18446744073709551616 gives nothing instead of wrapping. In
  // "12x" the end stops at the x, short of the text's end.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};  // 1 Jan 1970 was a Thursday
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day last: 29 Feb 2000 belongs to year 1999
  // here.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Five months from March on have 153 days, which the formula spreads over them; 1 January gets
  // day 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  // Division truncates toward zero, so negative days are shifted first to round down to their
  // 400-year era.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing. For the era's last day, 146096, this leaves 145999
  // and year 399; without the last term it would be 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

ByteRange ParseRange(std::string_view header, std::uint64_t size) {
  header = Trimmed(header);
  constexpr std::string_view kUnit = "bytes=";
  if (header.substr(0, kUnit.size()) != kUnit) return {};
  const std::string_view bytes = Trimmed(header.substr(kUnit.size()));
  const size_t dash = bytes.find('-');
  if (dash == std::string_view::npos || bytes.find(',') != std::string_view::npos) return {};
  const std::string_view from = Trimmed(bytes.substr(0, dash)), to = Trimmed(bytes.substr(dash + 1));
  ByteRange range;
  range.kind = ByteRange::kPart;
  if (from.empty()) {  // the last n bytes
    const auto n = Number(to);
    if (!n) return {};
    // Must come before the lines below: with a size of 0, size - 1 would wrap around.
    if (*n == 0 || size == 0) return {ByteRange::kUnsatisfiable};
    range.first = *n >= size ? 0 : size - *n;
    range.last = size - 1;
    return range;
  }
  const auto first = Number(from);
  // An open end becomes the largest number, passes the order check and is cut to the last byte
  // below.
  const auto last = to.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : Number(to);
  if (!first || !last || *last < *first) return {};
  if (*first >= size) return {ByteRange::kUnsatisfiable};
  range.first = *first;
  range.last = *last >= size ? size - 1 : *last;
  return range;
}

std::string HttpDate(std::int64_t seconds) {
  // Rounds down before 1970 too: second -1 is day -1 with 86399 seconds left, 23:59:59.
  const std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const std::int64_t rest = seconds - days * 86400;
  std::int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02u %s %04lld %02d:%02d:%02d GMT", kDays[((days % 7) + 7) % 7], day,
                kMonths[month - 1], static_cast<long long>(year), static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT"
  text = Trimmed(text);
  // The length is tested first, so the fixed positions read here and below all exist.
  if (text.size() != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
    return std::nullopt;
  const auto day = Number(text.substr(5, 2)), year = Number(text.substr(12, 4)), hour = Number(text.substr(17, 2)),
             minute = Number(text.substr(20, 2)), second = Number(text.substr(23, 2));
  unsigned month = 0;
  for (unsigned i = 0; i < 12; ++i)
    if (text.substr(8, 3) == kMonths[i]) month = i + 1;
  // Second 60 lets a leap second in; it counts as the first second of the next minute.
  if (!day || !year || !hour || !minute || !second || month == 0 || *day < 1 || *day > 31 || *hour > 23 ||
      *minute > 59 || *second > 60)
    return std::nullopt;
  return DaysFromCivil(static_cast<std::int64_t>(*year), month, static_cast<unsigned>(*day)) * 86400 +
         static_cast<std::int64_t>(*hour * 3600 + *minute * 60 + *second);
}

std::string EntityTag(std::uint64_t size, std::int64_t modifiedNs) {
  char text[48];
  // The casts print a time before 1970 as its two's complement, without a minus sign.
  std::snprintf(text, sizeof text, "\"%llx-%llx\"", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(modifiedNs));
  return text;
}

bool TagListMatches(std::string_view list, std::string_view tag) {
  auto strong = [](std::string_view t) { return t.substr(0, 2) == "W/" ? t.substr(2) : t; };
  tag = strong(tag);
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view item = Trimmed(list.substr(0, comma));
    // Empty items are skipped, so "," matches nothing.
    if (item == "*" || (!item.empty() && strong(item) == tag)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace mvcef
