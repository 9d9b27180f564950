/*
 * Runs short extension texts through RewriteNativeDeclarations with factory "F" and id 3, and
 * compares the whole output. Texts that must stay untouched are listed with themselves as the
 * expected result.
 */
#include "platform/cef/runtime/renderer/native_rewrite.h"

#include <gtest/gtest.h>

namespace cefrt {
namespace {

// The last two pairs of rewritten cases check that scanning resumes properly: after an escaped
// quote, and after a "/" that divides because an operand precedes it.
TEST(NativeRewrite, OnlyDeclarationsInCodeAreRewritten) {
  const struct {
    const char* code;
    const char* rewritten;
  } cases[] = {
      {"native function Ev();", "var Ev = F(3, \"Ev\");"},
      {"{    native function OnX();    return OnX(a); }", "{    var OnX = F(3, \"OnX\");    return OnX(a); }"},
      {"native\n function\t$a_1 ( ) ;", "var $a_1 = F(3, \"$a_1\");"},
      {"'native function A();'", "'native function A();'"},
      {"\"native function A();\"", "\"native function A();\""},
      {"`native function A();`", "`native function A();`"},
      {"// native function A();\nx", "// native function A();\nx"},
      {"/* native function A(); */", "/* native function A(); */"},
      {"x = /native function A();/", "x = /native function A();/"},
      {"'it\\'s'; native function B();", "'it\\'s'; var B = F(3, \"B\");"},
      {"a / 2; native function B();", "a / 2; var B = F(3, \"B\");"},
      {"mynative function A();", "mynative function A();"},
      {"native function A(x);", "native function A(x);"},
      {"native function A()", "native function A()"},
  };
  for (const auto& c : cases) EXPECT_EQ(RewriteNativeDeclarations(c.code, "F", 3).code, c.rewritten) << c.code;
  // B sits inside a string, so it is missing from the names as well as left alone in the code.
  EXPECT_EQ(
      RewriteNativeDeclarations("native function A(); 'native function B();' native function C();", "F", 0).natives,
      (std::vector<std::string>{"A", "C"}));
}

}  // namespace
}  // namespace cefrt
