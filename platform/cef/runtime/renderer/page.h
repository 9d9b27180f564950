#pragma once
// What a render process takes from a document: its scripts, in document order. There is no DOM:
// everything but the script elements is passed over.

#include <string>
#include <vector>

namespace cefrt {

struct PageScript {
  std::string src;   // the src attribute as written; empty for an inline script
  std::string code;  // an inline script's text
  int line = 1;      // the document line its text starts on (inline scripts)
  bool runnable = true;  // false for a type that is not classic JavaScript (data blocks, modules)
};

// The script elements of `html`, outside comments, attribute names and the "script" tag name
// without regard to letter case. An element without its end tag runs to the end of the document.
std::vector<PageScript> ExtractScripts(const std::string& html);

// `ref` taken against the document URL `base`: absolute URLs as they are, "/path" against the
// base's origin, anything else against the base's folder; "." and ".." segments are resolved and
// the base's query and fragment dropped.
std::string ResolveUrl(const std::string& base, const std::string& ref);

// False for the MIME types a browser refuses to run as a script (images, audio, video, CSV).
bool IsRunnableScriptMime(const std::string& mime);

}  // namespace cefrt
