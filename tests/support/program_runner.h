#pragma once
// Runs one of the built programs as a user would: in a folder of its own, with answers on standard
// input, and captures what it prints and its exit code.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
  std::string program;  // name in the build's bin folder, or a path (see ProgramPath)
  std::vector<std::string> args;
  std::string input{};                       // standard input (a pipe), closed after this text
  std::filesystem::path workDir{};           // current directory of the child
  std::map<std::string, std::string> env{};  // added to (or replacing in) the inherited environment
  std::vector<std::string> unsetEnv{};
};

struct ProgramResult {
  int exitCode = -1;  // -1 when killed by a signal
  std::string out;
  std::string err;
};

// Where the build put the programs.
std::filesystem::path BinDir();
// A program named as ProgramRun names it: a bare name is in the build's bin folder; on Windows a
// name without extension gets ".exe". (dos::ProgramFileName spells a program's file name.)
std::filesystem::path ProgramPath(const std::string& program);
ProgramResult Run(const ProgramRun& run);

// This process's own environment, for code under test that reads it. On Windows an empty value
// removes the variable.
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);

// File helpers for fixtures.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace testing_support
