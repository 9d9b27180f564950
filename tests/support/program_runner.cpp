/*
 * Small helpers that tests build fixtures and program launches from: environment changes, program
 * lookup and whole-file reading and writing. Text and bytes share one path each way: ReadText
 * converts what ReadBytes returns and WriteBytes hands its data to WriteText, so both kinds avoid
 * line-end translation and report failure as std::runtime_error.
 */
#include "tests/support/program_runner.h"

#include "platform/dos/process.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

std::filesystem::path BinDir() { return MORVIA_BIN_DIR; }

void SetEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

void UnsetEnv(const std::string& name) {
#ifdef _WIN32
  _putenv_s(name.c_str(), "");
#else
  unsetenv(name.c_str());
#endif
}

std::filesystem::path ProgramPath(const std::string& program) {
  std::filesystem::path path(program);
  if (!path.has_extension()) path = dos::ProgramFileName(program);
  // "tool.exe" has no folder part and lands in BinDir(), while "./tool.exe" has the parent "." and
  // stays relative to the current directory.
  return path.has_parent_path() ? path : BinDir() / path;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& path) {
  auto bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // One check covers both steps: after a failed open the insertion does nothing and the stream is
  // still in its failed state here.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  WriteText(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace testing_support
