/*
 * Runs FntlineMain with the command-line arguments, the standard console and the real disk.
 */
#include "fonttools/adjust/fntline.h"
#include "platform/dos/command_line.h"
#include "platform/dos/runtime_error.h"

int main(int argc, char** argv) {
  return dos::RunProgram(
      [&] { return adjust::FntlineMain(dos::Arguments(argc, argv), dos::StdConsole(), dos::RealDisk()); });
}
