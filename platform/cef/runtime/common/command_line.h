/*
 * Holds a command line as a program, an ordered list of named switches and a list of plain
 * arguments. Simple accessors work on these members directly, while switch lookups go through Find
 * and additions through AppendSwitchWithValue, so the rules for names sit in one place.
 */
#pragma once
// The runtime's command line.

#include <vector>

#include "platform/cef/cef_command_line.h"

namespace cefrt {

class CommandLine : public CefCommandLine {
 public:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefCommandLine> Copy() override;
  void InitFromArgv(int argc, const char* const* argv) override;
  void Reset() override;
  void GetArgv(std::vector<CefString>& argv) override;
  CefString GetCommandLineString() override;
  CefString GetProgram() override { return program_; }
  void SetProgram(const CefString& program) override { program_ = program; }
  bool HasSwitches() override { return !switches_.empty(); }
  bool HasSwitch(const CefString& name) override { return Find(name) != nullptr; }
  // Gives an empty string both for a missing switch and for one without a value; HasSwitch tells
  // them apart.
  CefString GetSwitchValue(const CefString& name) override;
  void GetSwitches(std::map<CefString, CefString>& switches) override;
  // A switch without a value is stored with an empty one, so adding it again this way clears an
  // earlier value.
  void AppendSwitch(const CefString& name) override { AppendSwitchWithValue(name, CefString()); }
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override;
  bool HasArguments() override { return !arguments_.empty(); }
  void GetArguments(std::vector<CefString>& arguments) override { arguments = arguments_; }
  void AppendArgument(const CefString& argument) override { arguments_.push_back(argument); }

 private:
  // `name` is kept without its leading dashes.
  struct Switch {
    CefString name;
    CefString value;
  };
  // Null when there is no such switch.
  Switch* Find(const CefString& name);

  CefString program_;
  std::vector<Switch> switches_;  // in the order given: children are started with the same order
  std::vector<CefString> arguments_;
  IMPLEMENT_REFCOUNTING(CommandLine);
};

}  // namespace cefrt
