#pragma once
// Running cad_host, the stand-in CAD application, in tests of the web host end to end, and
// reading back what it leaves: its output and its snapshots.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// The page folder of this build: the sample pages and the libraries they load.
std::string SamplePages();

// `program` (cad_host by default, from the build's bin folder) with `args`, in `dir`, the loader's
// debugger lines going to dir/debug.txt; `env` added to its environment.
ProgramResult RunHost(const TempDir& dir, std::vector<std::string> args, std::string program = "cad_host",
                      const std::map<std::string, std::string>& env = {});

bool Has(const std::string& text, const std::string& part);
// How often `part` stands in `text`.
size_t CountOf(const std::string& text, const std::string& part);
// A second of silence as a WAV file (8 kHz, 8 bits, mono): a sound any page can play.
std::string SilentWav();
// Expects each of `parts` in `out`, in this order, each after the end of the one before.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& parts);

// The pixels of a PNG file as RGBA; empty when it is not a PNG.
std::vector<uint32_t> ReadPng(const std::filesystem::path& file, unsigned& width, unsigned& height);

}  // namespace testing_support
