#pragma once
// The file side of a page's download, without the engine: the name it may have, the temporary file
// it is written to, and the step that puts the complete file in place. A download never replaces or
// removes a file of the user's: it is written beside its target under a name of its own and takes
// the target's name only if nothing has it by then.

#include <string>

namespace cefrt {

// `suggested` (the answer's file name, or the URL's last part) as a file name in a folder: no
// folder parts, no control characters, no leading dots or trailing dots and blanks, at most 200
// bytes of whole UTF-8 characters; "download" when nothing is left.
std::string SafeDownloadName(const std::string& suggested);

// A new empty file beside `target`, made for this download alone (mode 0600), its path in `temp`;
// false with errno set when the folder does not take one.
bool MakeDownloadTemp(const std::string& target, std::string& temp);

// The complete `temp` (flushed to the disk) under the name `target` when no file has that name;
// false with errno set otherwise (EEXIST: one has), and `temp` stays for the caller to remove.
bool MoveDownloadIntoPlace(const std::string& temp, const std::string& target);

}  // namespace cefrt
