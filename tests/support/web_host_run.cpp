/*
 * Runs a program inside a test's temporary folder and checks what it leaves there. RunHost directs
 * the debug log, temporary files and cache into that folder, so runs with different folders stay
 * apart. The text helpers then search captured output, and ReadPng decodes an image file into
 * pixels. The functions share no state.
 */
#include "tests/support/web_host_run.h"

#include <gtest/gtest.h>
#include <png.h>

namespace testing_support {

std::string SamplePages() { return MORVIA_PAGES_DIR; }

ProgramResult RunHost(const TempDir& dir, std::vector<std::string> args, std::string program,
                      const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> all = {{"MORVIA_DEBUG_OUTPUT", (dir / "debug.txt").string()},
                                            {"TMPDIR", dir.path().string()},
                                            {"XDG_CACHE_HOME", (dir / ".cache").string()}};
  // Assigned after the defaults, so a caller's entry of the same name replaces them.
  for (const auto& [name, value] : env) all[name] = value;
  return Run({.program = std::move(program), .args = std::move(args), .input = "", .workDir = dir.path(), .env = all});
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Stepping by one character counts overlapping matches: "aa" stands twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string SilentWav() {
  // The explicit length 44 keeps the header's zero bytes, at which a plain C string would end.
  return std::string(
             "RIFF\x2c\x1f\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00"
             "\x01\x00\x08\x00"
             "data\x40\x1f\x00\x00",
             44) +
         std::string(8000, '\x80');
}

void ExpectInOrder(const std::string& out, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    const size_t found = out.find(part, at);
    EXPECT_NE(found, std::string::npos) << part << "\nin\n" << out;
    // A missing part leaves the position alone, so the later parts are still checked.
    if (found != std::string::npos) at = found + part.size();
  }
}

std::vector<uint32_t> ReadPng(const std::filesystem::path& file, unsigned& width, unsigned& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  // Set only on success; after a failed read the caller's values are unchanged.
  width = image.width;
  height = image.height;
  return pixels;
}

}  // namespace testing_support
