/*
 * Gives fuzz targets real files in a per-process folder and a console whose answers come from
 * memory.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fuzzing {

const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    // The process id keeps fuzzers running in parallel out of each other's files.
    std::string d = base + "/morvia-fuzz-" + std::to_string(::getpid());
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  // Truncating drops the previous input's tail; the temporary stream closes the file before
  // returning.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

QuietConsole::Input::Input(std::string t) : text(std::move(t)) {
  // An empty answer text still needs a stream that ends at once.
  if (text.empty()) text.push_back('\n');
  // The stream reads `text`'s own buffer, so `text` must stay unchanged until the file is closed.
  file = ::fmemopen(text.data(), text.size(), "r");
}

QuietConsole::Input::~Input() {
  if (file) std::fclose(file);
}

QuietConsole::QuietConsole(std::string answers) : QuietConsole(std::make_unique<Input>(std::move(answers))) {}

// The base is built before `input_`, so `input->file` is read before the move empties `input`.
QuietConsole::QuietConsole(std::unique_ptr<Input> input)
    : dos::TextConsole(input->file, [](std::string_view) {}, {}), input_(std::move(input)) {}

QuietConsole::~QuietConsole() = default;

}  // namespace fuzzing
