/*
 * Runs FntspaceMain with the command-line arguments, the standard console and the real disk.
 */
#include "fonttools/adjust/fntspace.h"
#include "platform/dos/command_line.h"
#include "platform/dos/runtime_error.h"

int main(int argc, char** argv) {
  return dos::RunProgram(
      [&] { return adjust::FntspaceMain(dos::Arguments(argc, argv), dos::StdConsole(), dos::RealDisk()); });
}
