/*
 * Splits XML text into start and end tags, one for each call of Next, and drops the text between
 * them along with comments, CDATA sections, processing instructions and the document type
 * declaration. The position in the text and the line number move forward together through small
 * helpers, which throw at the first fault. A stack of open elements checks that tags pair up, and
 * the attributes of the latest start tag stay until the next one replaces them.
 */
#include "fonttools/fntimport/xml_reader.h"

#include <algorithm>

#include "fonttools/fntimport/source_error.h"
#include "fonttools/format/code_page.h"

namespace fntimport {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Wider than XML's own rule: anything that does not delimit markup passes, the bytes of UTF-8 and
// the colon of a prefix included.
bool IsNameChar(char c) {
  return !IsBlank(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'' && c != '\0';
}
std::string_view LocalName(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The most elements open at once: far beyond any font, and a bound on the memory deep nesting takes.
constexpr std::size_t kDeepest = 256;

}  // namespace

// Always throws, and the callers count on it: they go on without a return after a failed check.
void XmlReader::Fail(const std::string& what) const { throw SourceError(line_, "", what); }

// Counts the line ends from `from` up to but not including `to`. Only '\n' counts, so a "\r\n"
// pair is one line.
void XmlReader::CountLines(std::size_t from, std::size_t to) {
  line_ += static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(from),
                                       text_.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
}

void XmlReader::Skip(std::string_view until, const char* what) {
  const std::size_t end = text_.find(until, at_);
  if (end == std::string_view::npos) Fail(std::string("the file ends inside ") + what);
  CountLines(at_, end + until.size());
  at_ = end + until.size();
}

void XmlReader::Blanks() {
  while (at_ < text_.size() && IsBlank(text_[at_])) {
    if (text_[at_] == '\n') ++line_;
    ++at_;
  }
}

// A name cannot hold a line end, so `at_` moves here without a count. An empty name is an error,
// never returned.
std::string XmlReader::Name() {
  const std::size_t start = at_;
  while (at_ < text_.size() && IsNameChar(text_[at_])) ++at_;
  if (at_ == start) {
    if (at_ == text_.size()) Fail("the file ends inside a tag");
    Fail("a tag holds \"" + std::string(1, text_[at_]) + "\" where a name belongs");
  }
  return std::string(text_.substr(start, at_ - start));
}

// Starts just after the opening quote and ends just after the closing one; the other kind of quote
// is plain text. References are decoded once, so "&amp;lt;" gives "&lt;" and not "<".
std::string XmlReader::Value(char quote) {
  std::string value;
  while (true) {
    if (at_ >= text_.size()) Fail("the file ends inside an attribute's value");
    const char c = text_[at_++];
    if (c == quote) return value;
    if (c == '<') Fail("\"<\" inside an attribute's value");
    if (c == '\n') ++line_;
    if (c != '&') {
      // Line ends and tabs in a value are blanks to an XML reader.
      value.push_back(c == '\n' || c == '\t' || c == '\r' ? ' ' : c);
      continue;
    }
    const std::size_t semicolon = text_.find(';', at_);
    // The longest reference accepted is ten characters between "&" and ";": "#x" and eight digits.
    if (semicolon == std::string_view::npos || semicolon - at_ > 10) Fail("an \"&\" that starts no reference");
    const std::string_view entity = text_.substr(at_, semicolon - at_);
    at_ = semicolon + 1;
    if (entity == "lt") {
      value.push_back('<');
    } else if (entity == "gt") {
      value.push_back('>');
    } else if (entity == "amp") {
      value.push_back('&');
    } else if (entity == "quot") {
      value.push_back('"');
    } else if (entity == "apos") {
      value.push_back('\'');
    } else if (entity.size() > 1 && entity[0] == '#') {
      const bool hex = entity[1] == 'x';
      const std::string_view digits = entity.substr(hex ? 2 : 1);
      std::uint32_t code = 0;
      // Eight digits fit in 32 bits in either base, so `code` cannot wrap while `ok` holds.
      // "&#xC4;" gives 12 * 16 + 4 = 196, which is U+00C4. The loop runs on after a bad digit, and
      // `ok` stays false.
      bool ok = !digits.empty() && digits.size() <= 8;
      for (char d : digits) {
        const int v = d >= '0' && d <= '9'                            ? d - '0'
                      : hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f' ? (d | 0x20) - 'a' + 10
                                                                      : -1;
        if (v < 0) ok = false;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(std::max(v, 0));
      }
      if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        Fail("\"&" + std::string(entity) + ";\" is no character");
      }
      value += chr::Utf8(code);
    } else {
      // The document type declaration is skipped unread, so an entity declared there ends up here
      // too.
      Fail("the entity \"&" + std::string(entity) + ";\" is not one a font file may use");
    }
  }
}

// Prefixes are ignored, and the first match in the tag's order wins. The pointer holds until Next
// reads another start tag, which clears the attributes; copy the value to keep it longer.
const std::string* XmlReader::Attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes_) {
    if (LocalName(key) == name) return &value;
  }
  return nullptr;
}

XmlReader::Token XmlReader::Next() {
  // An element closed by "/>" is still on the stack after its start was returned. This call pops
  // it and gives its end, so the caller sees a start and an end for both ways of writing an empty
  // element.
  if (pendingEnd_) {
    pendingEnd_ = false;
    name_ = open_.back();
    open_.pop_back();
    return Token::kEnd;
  }
  while (true) {
    const std::size_t lt = text_.find('<', at_);
    // With no tag left, the file is complete only if all elements are closed and there was at
    // least one. A further call finds nothing again and returns kDone again.
    if (lt == std::string_view::npos) {
      CountLines(at_, text_.size());
      at_ = text_.size();
      if (!open_.empty()) Fail("the file ends with <" + open_.back() + "> still open");
      if (!rootSeen_) Fail("no element in the file");
      return Token::kDone;
    }
    CountLines(at_, lt);
    at_ = lt;
    const std::string_view rest = text_.substr(at_);
    // Comments and CDATA sections also begin with "<!", so they must be tested before the
    // declaration.
    if (rest.starts_with("<!--")) {
      Skip("-->", "a comment");
    } else if (rest.starts_with("<![CDATA[")) {
      Skip("]]>", "a CDATA section");
    } else if (rest.starts_with("<?")) {
      Skip("?>", "a processing instruction");
    } else if (rest.starts_with("<!")) {
      // A document type declaration, with its internal subset in brackets, if any.
      const std::size_t bracket = text_.find_first_of("[>", at_);
      // The subset's own declarations end in ">", so the search for the closing ">" may start only
      // after the "]".
      if (bracket != std::string_view::npos && text_[bracket] == '[') {
        at_ = bracket;
        Skip("]", "the document type declaration");
      }
      Skip(">", "the document type declaration");
    } else if (rest.starts_with("</")) {
      tagLine_ = line_;
      at_ += 2;
      name_ = Name();
      Blanks();
      if (at_ >= text_.size() || text_[at_] != '>') Fail("the end tag </" + name_ + " is not closed by \">\"");
      ++at_;
      // The stack holds names with their prefixes, so "</font>" does not close "<svg:font>". The
      // prefix comes off only after this check.
      if (open_.empty() || open_.back() != name_) {
        Fail("</" + name_ + "> closes " + (open_.empty() ? std::string("no element") : "<" + open_.back() + ">"));
      }
      open_.pop_back();
      name_ = std::string(LocalName(name_));
      return Token::kEnd;
    } else {
      // Taken at the "<", before blanks and values that span lines move `line_` on.
      tagLine_ = line_;
      ++at_;
      const std::string qualified = Name();
      // The stack is empty both before the root and after it closes; `rootSeen_` tells the two
      // apart.
      if (open_.empty() && rootSeen_) Fail("a second root element <" + qualified + ">");
      rootSeen_ = true;
      attributes_.clear();
      while (true) {
        Blanks();
        if (at_ >= text_.size()) Fail("the file ends inside the tag <" + qualified + ">");
        if (text_[at_] == '>') {
          ++at_;
          break;
        }
        if (text_.substr(at_).starts_with("/>")) {
          at_ += 2;
          pendingEnd_ = true;
          break;
        }
        std::string key = Name();
        Blanks();
        if (at_ >= text_.size() || text_[at_] != '=') Fail("the attribute " + key + " has no value");
        ++at_;
        Blanks();
        if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) {
          Fail("the value of " + key + " is not in quotes");
        }
        const char quote = text_[at_++];
        std::string value = Value(quote);
        for (const auto& other : attributes_) {
          if (other.first == key) Fail("the attribute " + key + " twice in <" + qualified + ">");
        }
        attributes_.emplace_back(std::move(key), std::move(value));
      }
      // 256 elements may be open at once; the next one is refused before it goes on the stack.
      if (open_.size() >= kDeepest) Fail("elements nested more than " + std::to_string(kDeepest) + " deep");
      open_.push_back(qualified);
      name_ = std::string(LocalName(qualified));
      return Token::kStart;
    }
  }
}

}  // namespace fntimport
