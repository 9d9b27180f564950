#include "platform/cef/runtime/renderer/native_rewrite.h"

#include <cctype>

namespace cefrt {
namespace {

bool IdStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool IdPart(char c) { return IdStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

class Scanner {
 public:
  explicit Scanner(const std::string& s) : s_(s) {}

  size_t SkipSpace(size_t i) const {
    while (i < s_.size() && std::isspace(static_cast<unsigned char>(s_[i]))) ++i;
    return i;
  }
  size_t Identifier(size_t i) const {
    while (i < s_.size() && IdPart(s_[i])) ++i;
    return i;
  }
  // Matches `native function NAME ( ) ;` with `native` at `i`: the end and the name, or 0.
  size_t Declaration(size_t i, std::string& name) const {
    size_t j = i + 6;  // past "native"
    size_t k = SkipSpace(j);
    if (k == j || s_.compare(k, 8, "function") != 0) return 0;
    j = k + 8;
    k = SkipSpace(j);
    if (k == j || k >= s_.size() || !IdStart(s_[k])) return 0;
    size_t end = Identifier(k);
    name = s_.substr(k, end - k);
    for (char c : {'(', ')', ';'}) {
      end = SkipSpace(end);
      if (end >= s_.size() || s_[end] != c) return 0;
      ++end;
    }
    return end;
  }
  // Past a quoted string or template literal opening at `i`.
  size_t Quoted(size_t i) const {
    char quote = s_[i++];
    while (i < s_.size() && s_[i] != quote) i += s_[i] == '\\' ? 2 : 1;
    return std::min(i + 1, s_.size());
  }
  // Past a regular expression literal opening at `i` (a "/" inside a class does not end it).
  size_t Regex(size_t i) const {
    bool inClass = false;
    for (++i; i < s_.size() && s_[i] != '\n'; ++i) {
      char c = s_[i];
      if (c == '\\') {
        ++i;
      } else if (c == '[') {
        inClass = true;
      } else if (c == ']') {
        inClass = false;
      } else if (c == '/' && !inClass) {
        return i + 1;
      }
    }
    return i;
  }

 private:
  const std::string& s_;
};

}  // namespace

RewrittenExtension RewriteNativeDeclarations(const std::string& code, const std::string& factory, int id) {
  RewrittenExtension out;
  Scanner scan(code);
  // A "/" starts a regular expression where an operand is expected, i.e. after one of these or at
  // the start; elsewhere it divides.
  char last = '(';
  size_t i = 0;
  while (i < code.size()) {
    char c = code[i];
    size_t next = i + 1;
    if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
      next = code.find('\n', i);
      if (next == std::string::npos) next = code.size();
    } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
      next = code.find("*/", i + 2);
      next = next == std::string::npos ? code.size() : next + 2;
    } else if (c == '"' || c == '\'' || c == '`') {
      next = scan.Quoted(i);
      last = 'a';
    } else if (c == '/' && std::string("(,=:[!&|?{};+-*%<>~^").find(last) != std::string::npos) {
      next = scan.Regex(i);
      last = 'a';
    } else if (IdStart(c)) {
      next = scan.Identifier(i);
      std::string name;
      size_t end = 0;
      if (next - i == 6 && code.compare(i, 6, "native") == 0) end = scan.Declaration(i, name);
      if (end) {
        out.code += "var " + name + " = " + factory + "(" + std::to_string(id) + ", \"" + name + "\");";
        out.natives.push_back(name);
        i = end;
        last = ';';
        continue;
      }
      // Keywords after which an operand follows; any other word is an operand itself.
      std::string word = code.substr(i, next - i);
      last = word == "return" || word == "typeof" || word == "case" || word == "in" || word == "of" ||
                     word == "delete" || word == "void" || word == "throw" || word == "new"
                 ? '('
                 : 'a';
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      last = c;
    }
    out.code.append(code, i, next - i);
    i = next;
  }
  return out;
}

}  // namespace cefrt
