#pragma once
// A process command line: the program, switches ("--name" or "--name=value") and arguments.
// A lone "--" ends the switches; everything after it is an argument.

#include <map>
#include <vector>

#include "platform/cef/cef_types.h"

class CefCommandLine : public virtual CefBaseRefCounted {
 public:
  // Null while no framework library is loaded.
  static CefRefPtr<CefCommandLine> CreateCommandLine();
  // The command line of this process as the framework received it at start; null before a start.
  static CefRefPtr<CefCommandLine> GetGlobalCommandLine();

  virtual bool IsValid() = 0;
  virtual bool IsReadOnly() = 0;
  virtual CefRefPtr<CefCommandLine> Copy() = 0;
  virtual void InitFromArgv(int argc, const char* const* argv) = 0;
  virtual void Reset() = 0;
  // The whole line as an argument vector: program, switches (as "--name[=value]"), then arguments.
  virtual void GetArgv(std::vector<CefString>& argv) = 0;
  virtual CefString GetCommandLineString() = 0;
  virtual CefString GetProgram() = 0;
  virtual void SetProgram(const CefString& program) = 0;
  virtual bool HasSwitches() = 0;
  virtual bool HasSwitch(const CefString& name) = 0;
  virtual CefString GetSwitchValue(const CefString& name) = 0;
  virtual void GetSwitches(std::map<CefString, CefString>& switches) = 0;
  // Names are given without the leading "--". A repeated switch keeps its last value.
  virtual void AppendSwitch(const CefString& name) = 0;
  virtual void AppendSwitchWithValue(const CefString& name, const CefString& value) = 0;
  virtual bool HasArguments() = 0;
  virtual void GetArguments(std::vector<CefString>& arguments) = 0;
  virtual void AppendArgument(const CefString& argument) = 0;
};
