#include "tests/support/scripted_console.h"

#include <fstream>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace testing_support {

// The answers lie in a file of their own, which the console reads as it would standard input.
struct ScriptedConsole::Script {
  TempDir dir;
  std::FILE* in = nullptr;
  std::string shown;

  explicit Script(const std::string& answers) {
    const auto path = dir / "answers.txt";
    std::ofstream(path, std::ios::binary).write(answers.data(), static_cast<std::streamsize>(answers.size()));
    in = std::fopen(path.string().c_str(), "rb");
    if (!in) throw std::runtime_error("cannot read " + path.string());
  }
  ~Script() { std::fclose(in); }
};

ScriptedConsole::ScriptedConsole(const std::string& answers) : ScriptedConsole(std::make_unique<Script>(answers)) {}

ScriptedConsole::ScriptedConsole(std::unique_ptr<Script> script)
    : dos::TextConsole(script->in, [shown = &script->shown](std::string_view text) { shown->append(text); },
                       {.ansi = false, .echoInput = true}),
      script_(std::move(script)) {}

ScriptedConsole::~ScriptedConsole() {
  Flush();  // while the transcript still exists
}

const std::string& ScriptedConsole::transcript() {
  Flush();
  return script_->shown;
}

}  // namespace testing_support
