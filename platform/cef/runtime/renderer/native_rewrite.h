#pragma once
// Extension text declares its native functions as `native function NAME();`, which is not
// JavaScript. Before the text runs, each such declaration (outside strings, template literals,
// regular expressions and comments) becomes `var NAME = <factory>(<id>, "NAME");`, which binds NAME
// to the extension's handler when the enclosing code runs.

#include <string>
#include <vector>

namespace cefrt {

struct RewrittenExtension {
  std::string code;
  std::vector<std::string> natives;  // the declared names, in order of appearance
};

RewrittenExtension RewriteNativeDeclarations(const std::string& code, const std::string& factory, int id);

}  // namespace cefrt
