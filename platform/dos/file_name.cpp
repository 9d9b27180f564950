#include "platform/dos/file_name.h"

namespace dos {

std::size_t LastComponentStart(std::string_view name) {
  const std::size_t separator = name.find_last_of("\\/");
  std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
  // "C:ROMAN" names ROMAN on drive C: (its current folder there).
  if (start == 0 && name.size() >= 2 && name[1] == ':') start = 2;
  return start;
}

std::size_t ExtensionDot(std::string_view name) { return name.find('.', LastComponentStart(name)); }

std::string CutAtExtension(std::string_view name) { return std::string(name.substr(0, ExtensionDot(name))); }

}  // namespace dos
