/*
 * Turns one line of a command script into a HostCommand, and turns typed words into entries of a
 * CEF list value and such lists back into printable text. ParseCommand strips modifier keys off
 * the verb, hands pointer verbs to a parser of selectors and points, takes some verbs' arguments
 * raw, and splits the line into quoted words for the rest. An entry's type comes from its prefix,
 * and a message is described with the types spelled out. Failures come back as false, with parse
 * and file errors put into words in a string the caller passes; no state is kept between calls.
 */
#include "examples/cad_host/host_commands.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/cef/cef_browser.h"
#include "platform/dos/file_io.h"
#include "platform/dos/runtime_error.h"
#include "platform/os/os.h"

namespace {

// Searching backwards from position 0 can match at the start alone, so a long string is not
// scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The whole text must be a number: "12x", an empty text or a leading blank is refused. A number
// out of range is still written to `value` before false is returned, so callers read it after true
// alone.
bool ParseInt(const std::string& text, long long min, long long max, long long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

// Decides both which verbs may carry modifiers and which go to ParsePointer. A verb added here
// needs its own case there too, or it is taken for a right drag.
bool IsPointerVerb(const std::string& verb) {
  return verb == "click" || verb == "dblclick" || verb == "rightclick" || verb == "drag" || verb == "rightdrag";
}

// Strips "ctrl+", "shift+" and "alt+" (in any order, any letter case) off the front of `verb`.
bool ParseModifiers(std::string& verb, uint32_t& modifiers, std::string& error) {
  modifiers = 0;
  // "ctrl+shift+click" loses "ctrl+", then "shift+", and leaves "click" with both flags set. A '+'
  // that ends the word stops the loop, so "ctrl+" stays whole and is refused later as no command.
  for (size_t plus = verb.find('+'); plus != std::string::npos && plus + 1 < verb.size(); plus = verb.find('+')) {
    const std::string key = os::AsciiLower(verb.substr(0, plus));
    const uint32_t flag = key == "ctrl"    ? EVENTFLAG_CONTROL_DOWN
                          : key == "shift" ? EVENTFLAG_SHIFT_DOWN
                          : key == "alt"   ? EVENTFLAG_ALT_DOWN
                                           : 0;
    if (flag == 0) {
      error = "not a modifier key: " + key;
      return false;
    }
    modifiers |= flag;
    verb.erase(0, plus + 1);
  }
  return true;
}

// "@FX,FY": a point in an element's box, as fractions of its width and height.
bool ParsePoint(const std::string& word, std::pair<double, double>& point) {
  // The shortest point is "@0,0", four characters.
  if (word.size() < 4 || word[0] != '@') return false;
  const size_t comma = word.find(',');
  if (comma == std::string::npos) return false;
  const char* begin = word.data() + 1;
  const char* middle = word.data() + comma;
  const char* end = word.data() + word.size();
  // Each number must fill its side of the comma exactly. The range test below is written with >=
  // and <=, so a NaN, which from_chars accepts, fails it as well.
  auto [xEnd, xError] = std::from_chars(begin, middle, point.first);
  auto [yEnd, yError] = std::from_chars(middle + 1, end, point.second);
  return xError == std::errc() && yError == std::errc() && xEnd == middle && yEnd == end && point.first >= 0 &&
         point.first <= 1 && point.second >= 0 && point.second <= 1;
}

// The selector (the rest of the line, blanks inside kept) and the points that end it.
bool ParsePointer(const std::string& verb, std::string rest, HostCommand& command, std::string& error) {
  command.kind = HostCommand::kPointer;
  command.pointer = verb == "click"        ? HostCommand::kClick
                    : verb == "dblclick"   ? HostCommand::kDoubleClick
                    : verb == "rightclick" ? HostCommand::kRightClick
                    : verb == "drag"       ? HostCommand::kDrag
                                           : HostCommand::kRightDrag;
  const bool drag = command.pointer == HostCommand::kDrag || command.pointer == HostCommand::kRightDrag;
  // Points are peeled off the end and put in front, which keeps their written order: "#a b @0,0
  // @1,1" gives the selector "#a b" and the points (0,0), (1,1). A word with no blank before it is
  // never taken as a point, so a lone "@0,0" stays in `rest` and is refused below for want of a
  // selector.
  for (;;) {
    const size_t blank = rest.find_last_of(" \t");
    std::pair<double, double> point;
    if (blank == std::string::npos || !ParsePoint(rest.substr(blank + 1), point)) break;
    command.points.insert(command.points.begin(), point);
    rest.erase(rest.find_last_not_of(" \t", blank) + 1);
  }
  command.name = rest;
  const size_t lastWord = rest.find_last_of(" \t");
  // The loop stopped at this word, so an '@' here means a malformed or out-of-range point such as
  // "@2,0". Without this test it would pass as part of the selector.
  if (lastWord != std::string::npos && rest[lastWord + 1] == '@') {
    error = "not a point in the element's box (@FX,FY, fractions from 0 to 1): " + rest.substr(lastWord + 1);
    return false;
  }
  if (rest.empty() || rest[0] == '@') {
    error = verb + " needs a CSS selector";
    return false;
  }
  // A click without a point goes to the middle of the element; a drag has no default and must name
  // both ends.
  if (command.points.empty() && !drag) command.points.push_back({0.5, 0.5});
  if (command.points.size() != (drag ? 2u : 1u)) {
    error = verb + (drag ? " needs two points @FX,FY (fractions of the element's box)"
                         : " takes one point @FX,FY (fractions of the element's box)");
    return false;
  }
  return true;
}

// The Windows virtual-key code of a key's name; 0 for none.
int KeyCodeOf(const std::string& name) {
  const std::string key = os::AsciiLower(name);
  // Letters and digits have their upper-case ASCII code as key code: "a" gives 0x41. This also
  // takes a plain "f" before the function keys are tried.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])))
    return std::toupper(static_cast<unsigned char>(key[0]));
  long long f = 0;
  // F1 is 0x70, so "f5" gives 0x70 + 5 - 1 = 0x74. "f13" is out of range, is not in the table
  // either and ends as 0.
  if (key.size() >= 2 && key[0] == 'f' && ParseInt(key.substr(1), 1, 12, f)) return 0x70 + static_cast<int>(f) - 1;
  static const std::pair<const char*, int> kNames[] = {
      {"backspace", 0x08}, {"tab", 0x09},         {"enter", 0x0D},  {"return", 0x0D},   {"escape", 0x1B},
      {"esc", 0x1B},       {"space", 0x20},       {"pageup", 0x21}, {"pagedown", 0x22}, {"end", 0x23},
      {"home", 0x24},      {"left", 0x25},        {"up", 0x26},     {"right", 0x27},    {"down", 0x28},
      {"delete", 0x2E},    {"contextmenu", 0x5D}, {"menu", 0x5D},   {"period", 0xBE}};
  for (const auto& [known, code] : kNames)
    if (key == known) return code;
  return 0;
}

// Quotes and backslashes are escaped before control characters. The other way round, the backslash
// of a "\x0a" made by EscapeText would be doubled.
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return EscapeText(out) + "\"";
}

// Calls itself for nested lists, so an inner list appears in brackets with its own typed entries.
std::string DescribeList(CefRefPtr<CefListValue> list) {
  std::string out;
  for (size_t i = 0; i < list->GetSize(); ++i) {
    if (i) out += ", ";
    switch (list->GetType(i)) {
      case VTYPE_NULL: out += "null"; break;
      case VTYPE_BOOL: out += list->GetBool(i) ? "bool true" : "bool false"; break;
      case VTYPE_INT: out += "int " + std::to_string(list->GetInt(i)); break;
      case VTYPE_DOUBLE: {
        char buf[32];
        // to_chars writes the shortest digits that read back as the same double, whatever the
        // locale: 0.1 prints as "0.1".
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, list->GetDouble(i));
        out += "double " + std::string(buf, ec == std::errc() ? end : buf);
        break;
      }
      case VTYPE_STRING: {
        // A long text (a picture as a data URL, a whole scene) by its start and its length.
        const std::string text = list->GetString(i);
        // A text of 200 is shown whole; one of 201 shows its first 80 and then "... (201
        // characters)".
        constexpr size_t kShown = 200, kStart = 80;
        out += "string " + (text.size() <= kShown ? Quote(text)
                                                  : Quote(text.substr(0, kStart)) + "... (" +
                                                        std::to_string(text.size()) + " characters)");
        break;
      }
      case VTYPE_BINARY: out += "binary " + std::to_string(list->GetBinary(i)->GetSize()) + " bytes"; break;
      case VTYPE_LIST: out += "list [" + DescribeList(list->GetList(i)) + "]"; break;
      default: out += "?"; break;
    }
  }
  return out;
}

}  // namespace

// Keeps text on one line: a newline becomes "\x0a". Bytes from 0x80 up pass unchanged, so UTF-8
// survives; the loop reads unsigned chars because as negative ones they would fall below 0x20. A
// backslash is not escaped here; Quote does that.
std::string EscapeText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// `bytes` is assigned on success alone; on failure it keeps what it held and `error` names the
// path.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  std::error_code ec;
  // A folder opens as a stream on POSIX and then fails at the first read.
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot read " + path + " (a folder)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream all;
    all << in.rdbuf();
    // The state of `all` is not a usable test: copying an empty file inserts nothing and sets its
    // failbit. Testing `in` lets an empty file succeed with empty `bytes`.
    if (!in.bad()) {
      bytes = std::move(all).str();
      return true;
    }
  }
  error = "cannot read " + path;
  return false;
}

// Quotes may start or end inside a word: a"b c"d is the one word "ab cd". `inWord` is kept apart
// from the word's text so that "" counts as an empty word.
std::vector<std::string> SplitWords(const std::string& line, bool* unterminated) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      // A backslash escapes just a quote or another backslash, and just inside quotes, so a path
      // like C:\dir keeps its backslashes.
      if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        word += line[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '"') {
      quoted = inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  // With a quote left open, the words so far, the open one included, are still returned; the
  // caller decides whether that is an error.
  if (unterminated) *unterminated = quoted;
  return words;
}

// True with `skip` set means a blank line or a '#' comment, with `command` left at its defaults,
// so the caller must look at `skip` before `command`.
bool ParseCommand(const std::string& line, HostCommand& command, bool& skip, std::string& error) {
  command = HostCommand();
  size_t start = line.find_first_not_of(" \t\r\n");
  skip = start == std::string::npos || line[start] == '#';
  if (skip) return true;
  std::string text = line.substr(start);
  // Handled before any trimming or quoting, so the script arrives exactly as written after the
  // separator. `text` stays unset for it.
  if (StartsWith(text, "js ") || StartsWith(text, "js\t")) {
    command.kind = HostCommand::kJs;
    command.name = text.substr(3);
    return true;
  }
  command.text = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
  // The verb, after any modifier keys held with it ("ctrl+shift+click").
  const size_t verbEnd = text.find_first_of(" \t");
  std::string verb = text.substr(0, verbEnd);
  std::string rest = verbEnd == std::string::npos ? std::string() : text.substr(verbEnd);
  rest.erase(0, rest.find_first_not_of(" \t"));
  rest.erase(rest.find_last_not_of(" \t\r\n") + 1);
  if (!ParseModifiers(verb, command.modifiers, error)) return false;
  if (command.modifiers != 0 && !IsPointerVerb(verb) && verb != "key") {
    error = "modifier keys go with a click, a drag or a key: " + text;
    return false;
  }
  // Selectors, key names, expected lines and file names are taken from `rest` before the line is
  // split into words, so the quotes in a[href="x"] reach the command untouched.
  if (IsPointerVerb(verb)) return ParsePointer(verb, rest, command, error);
  if (verb == "key") {
    command.kind = HostCommand::kKey;
    command.name = rest;
    // For a key, `count` carries the virtual-key code.
    command.count = KeyCodeOf(rest);
    if (command.count == 0) error = "not a key: " + (rest.empty() ? std::string("(none)") : rest);
    return command.count != 0;
  }
  if (verb == "expect") {
    if (rest.empty()) {
      error = "expect needs the text of a line";
      return false;
    }
    command.kind = HostCommand::kExpect;
    command.name = rest;
    return true;
  }
  // A file name is the rest of the line, blanks and all.
  if (verb == "snapshot" || verb == "save") {
    if (rest.empty()) {
      error = verb + " needs a file name";
      return false;
    }
    command.kind = verb == "snapshot" ? HostCommand::kSnapshot : HostCommand::kSave;
    command.name = rest;
    return true;
  }
  bool unterminated = false;
  std::vector<std::string> words = SplitWords(text, &unterminated);
  if (unterminated) {
    error = "a quote is not closed: " + text;
    return false;
  }
  // The entries are kept as words and not checked here. A "send" without a name falls through to
  // "not a command".
  if (verb == "send" && words.size() >= 2) {
    command.kind = HostCommand::kSend;
    command.name = words[1];
    command.entries.assign(words.begin() + 2, words.end());
    return true;
  }
  if (verb == "drop") {
    words.erase(words.begin());
    // The last word is a selector when it reads as one and not as a file's name.
    if (words.size() >= 2) {
      const std::string& last = words.back();
      const bool path = StartsWith(last, "./") || StartsWith(last, "../");
      if (!path &&
          (last[0] == '#' || last[0] == '[' || last[0] == '.' || last.find_first_of("/.") == std::string::npos)) {
        command.name = last;
        words.pop_back();
      }
    }
    if (words.empty()) {
      error = "drop needs the files to drop";
      return false;
    }
    command.kind = HostCommand::kDrop;
    if (command.name.empty()) command.name = "body";
    command.entries = std::move(words);
    return true;
  }
  long long n = 0;
  // The upper limits here and for "timeout" (86,400,000) fit an int, which makes the casts
  // lossless.
  if ((verb == "wait" || verb == "sleep") && words.size() == 2 && ParseInt(words[1], 0, 1000000000, n)) {
    command.kind = verb == "wait" ? HostCommand::kWait : HostCommand::kSleep;
    command.count = static_cast<int>(n);
    return true;
  }
  if (verb == "devtools" && (words.size() == 1 || (words.size() == 2 && words[1] == "close"))) {
    command.kind = HostCommand::kDevTools;
    command.name = words.size() == 2 ? words[1] : "";
    return true;
  }
  if (verb == "timeout" && words.size() == 2 && ParseInt(words[1], 1, 24LL * 3600 * 1000, n)) {
    command.kind = HostCommand::kTimeout;
    command.count = static_cast<int>(n);
    return true;
  }
  error = "not a command: " + text;
  return false;
}

// Commit is reached only when the write did not throw. A dos::RuntimeError becomes false and its
// text; any other exception goes on to the caller.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
  try {
    dos::ReplacingFile file(path);
    file.writer().Write(std::string_view(bytes));
    file.Commit();
    return true;
  } catch (const dos::RuntimeError& e) {
    error = e.what();
    return false;
  }
}

// Prefixes choose the type; "s:" sends as text what would otherwise be read as typed, as in
// "s:null" or "s:i:5". A number that does not parse, like "i:5x", falls through to the prefix
// check at the end.
bool AddEntry(CefRefPtr<CefListValue> list, size_t index, const std::string& token, std::string& error) {
  long long n = 0;
  if (token == "null") return list->SetNull(index);
  if (token == "b:true" || token == "b:false") return list->SetBool(index, token == "b:true");
  if (StartsWith(token, "s:")) return list->SetString(index, token.substr(2));
  if (StartsWith(token, "i:") && ParseInt(token.substr(2), INT32_MIN, INT32_MAX, n))
    return list->SetInt(index, static_cast<int>(n));
  if (StartsWith(token, "d:")) {
    double d = 0;
    const std::string text = token.substr(2);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return list->SetDouble(index, d);
  }
  if (StartsWith(token, "list:")) {
    CefRefPtr<CefListValue> names = CefListValue::Create();
    const std::string text = token.substr(5);
    size_t at = 0;
    // An `at` equal to the size still runs once, so a trailing comma counts: "a," gives "a" and an
    // empty string. "list:" with nothing after it gives an empty list.
    while (!text.empty() && at <= text.size()) {
      size_t comma = text.find(',', at);
      if (comma == std::string::npos) comma = text.size();
      names->SetString(names->GetSize(), text.substr(at, comma - at));
      at = comma + 1;
    }
    return list->SetList(index, names);
  }
  if (StartsWith(token, "bin:@")) {
    std::string bytes;
    if (!ReadWholeFile(token.substr(5), bytes, error)) return false;
    return list->SetBinary(index, CefBinaryValue::Create(bytes.data(), bytes.size()));
  }
  if (StartsWith(token, "bin:") && ParseInt(token.substr(4), 0, 1LL << 30, n)) {
    std::string bytes(static_cast<size_t>(n), '\0');
    // Filler that depends on the position alone, so equal sizes give equal bytes: 7, 38, 69 and so
    // on, modulo 256.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return list->SetBinary(index, CefBinaryValue::Create(bytes.data(), bytes.size()));
  }
  // Any other word is a string; a typed prefix with a value that does not fit is a mistake.
  for (const char* prefix : {"i:", "d:", "b:", "bin:"}) {
    if (StartsWith(token, prefix)) {
      error = "not an entry: " + token;
      return false;
    }
  }
  return list->SetString(index, token);
}

// Reads like name(int 5, string "a"), with nothing between the parentheses for an empty list.
std::string DescribeMessage(CefRefPtr<CefProcessMessage> message) {
  return message->GetName().ToString() + "(" + DescribeList(message->GetArgumentList()) + ")";
}
