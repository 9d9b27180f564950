#include "examples/cad_host/host_commands.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool ParseInt(const std::string& text, long long min, long long max, long long& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return EscapeText(out) + "\"";
}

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
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, list->GetDouble(i));
        out += "double " + std::string(buf, ec == std::errc() ? end : buf);
        break;
      }
      case VTYPE_STRING: out += "string " + Quote(list->GetString(i)); break;
      case VTYPE_BINARY: out += "binary " + std::to_string(list->GetBinary(i)->GetSize()) + " bytes"; break;
      case VTYPE_LIST: out += "list [" + DescribeList(list->GetList(i)) + "]"; break;
      default: out += "?"; break;
    }
  }
  return out;
}

}  // namespace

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
    if (!in.bad()) {
      bytes = std::move(all).str();
      return true;
    }
  }
  error = "cannot read " + path;
  return false;
}

std::vector<std::string> SplitWords(const std::string& line, bool* unterminated) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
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
  if (unterminated) *unterminated = quoted;
  return words;
}

bool ParseCommand(const std::string& line, HostCommand& command, bool& skip, std::string& error) {
  command = HostCommand();
  size_t start = line.find_first_not_of(" \t\r\n");
  skip = start == std::string::npos || line[start] == '#';
  if (skip) return true;
  std::string text = line.substr(start);
  if (StartsWith(text, "js ") || StartsWith(text, "js\t")) {
    command.kind = HostCommand::kJs;
    command.name = text.substr(3);
    return true;
  }
  // A selector or a file name is the rest of the line, blanks and all.
  for (auto [verb, kind] : {std::pair{"click", HostCommand::kClick}, std::pair{"snapshot", HostCommand::kSnapshot}}) {
    const std::string prefix = std::string(verb);
    if (text != prefix && !StartsWith(text, (prefix + " ").c_str()) && !StartsWith(text, (prefix + "\t").c_str())) continue;
    std::string rest = text.substr(prefix.size());
    rest.erase(0, rest.find_first_not_of(" \t"));
    rest.erase(rest.find_last_not_of(" \t\r\n") + 1);
    if (rest.empty()) {
      error = kind == HostCommand::kClick ? "click needs a CSS selector" : "snapshot needs a file name";
      return false;
    }
    command.kind = kind;
    command.name = rest;
    return true;
  }
  bool unterminated = false;
  std::vector<std::string> words = SplitWords(text, &unterminated);
  if (unterminated) {
    error = "a quote is not closed: " + text;
    return false;
  }
  const std::string& verb = words[0];
  if (verb == "send" && words.size() >= 2) {
    command.kind = HostCommand::kSend;
    command.name = words[1];
    command.entries.assign(words.begin() + 2, words.end());
    return true;
  }
  long long n = 0;
  if ((verb == "wait" || verb == "sleep") && words.size() == 2 && ParseInt(words[1], 0, 1000000000, n)) {
    command.kind = verb == "wait" ? HostCommand::kWait : HostCommand::kSleep;
    command.count = static_cast<int>(n);
    return true;
  }
  error = "not a command: " + text;
  return false;
}

std::string JsonQuote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

bool DecodeBase64(const std::string& text, std::string& bytes) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string body = text;
  while (!body.empty() && body.back() == '=') body.pop_back();
  if (body.size() % 4 == 1 || text.size() - body.size() > 2) return false;
  bytes.clear();
  bytes.reserve(body.size() / 4 * 3 + 2);
  unsigned bits = 0;
  int count = 0;
  for (char c : body) {
    int v = value(c);
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<unsigned>(v);
    if (++count == 4) {
      bytes += static_cast<char>((bits >> 16) & 0xFF);
      bytes += static_cast<char>((bits >> 8) & 0xFF);
      bytes += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  if (count == 2) bytes += static_cast<char>((bits >> 4) & 0xFF);
  if (count == 3) {
    bytes += static_cast<char>((bits >> 10) & 0xFF);
    bytes += static_cast<char>((bits >> 2) & 0xFF);
  }
  return true;
}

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

std::string DescribeMessage(CefRefPtr<CefProcessMessage> message) {
  return message->GetName().ToString() + "(" + DescribeList(message->GetArgumentList()) + ")";
}
