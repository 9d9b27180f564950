/*
 * Hands the command line, standard console and real disk to FntconvMain, inside RunProgram.
 */
#include "fonttools/fntconv/fntconv.h"
#include "platform/dos/command_line.h"
#include "platform/dos/runtime_error.h"

int main(int argc, char** argv) {
  return dos::RunProgram(
      [&] { return fntconv::FntconvMain(dos::Arguments(argc, argv), dos::StdConsole(), dos::RealDisk()); });
}
