#pragma once
// Reads the elements of an XML document one at a time, as far as a font file needs: start and end
// tags with their attributes (entity and character references resolved), passing over the
// declaration, processing instructions, comments, CDATA sections, the document type declaration
// and text. Element and attribute names are given without their namespace prefix.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fntimport {

class XmlReader {
 public:
  explicit XmlReader(std::string_view text) : text_(text) {}

  enum class Token { kStart, kEnd, kDone };
  // The next start tag (an empty element gives a start, then an end) or end tag. Throws SourceError
  // naming the line for what is not well-formed: an end tag that does not close the open element,
  // the document ending inside a tag or with elements open, an unknown entity, an attribute twice.
  Token Next();

  // Of the last start or end tag.
  const std::string& name() const { return name_; }
  int line() const { return tagLine_; }
  // The attribute's value, or null when the last start tag has none of that name.
  const std::string* Attribute(std::string_view name) const;
  std::size_t depth() const { return open_.size(); }

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  void Skip(std::string_view until, const char* what);
  std::string Name();
  void Blanks();
  std::string Value(char quote);
  void CountLines(std::size_t from, std::size_t to);

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  int tagLine_ = 1;
  bool pendingEnd_ = false;  // the last start tag closed itself
  bool rootSeen_ = false;
  std::string name_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<std::string> open_;
};

}  // namespace fntimport
