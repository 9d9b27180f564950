#pragma once
// Shared by the fuzz targets: a scratch folder for targets that must go through real files, and a
// console that shows nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/console.h"

namespace fuzzing {

// A folder of this process's own (on a memory file system when there is one), made once.
const std::string& ScratchDir();
void WriteFile(const std::string& path, std::string_view bytes);

// A console over a fixed answer text; what it shows is dropped.
class QuietConsole : public dos::TextConsole {
 public:
  explicit QuietConsole(std::string answers);
  ~QuietConsole() override;

 private:
  struct Input {
    std::string text;
    std::FILE* file;
    explicit Input(std::string t);
    ~Input();
  };
  QuietConsole(std::unique_ptr<Input> input);
  std::unique_ptr<Input> input_;
};

}  // namespace fuzzing
