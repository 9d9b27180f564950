#pragma once
// A console for a tool run inside the test: the answers a user would type, given up front, and a
// transcript of everything the tool shows, which reads like the output of a run with piped input
// (the answers echoed, no escape sequences).

#include <cstdio>
#include <memory>
#include <string>

#include "platform/dos/console.h"

namespace testing_support {

class ScriptedConsole : public dos::TextConsole {
 public:
  explicit ScriptedConsole(const std::string& answers);
  ~ScriptedConsole() override;

  // What the tool has shown so far.
  const std::string& transcript();

 private:
  struct Script;
  explicit ScriptedConsole(std::unique_ptr<Script> script);
  std::unique_ptr<Script> script_;
};

}  // namespace testing_support
