/*
 * Runs FNTEXPORT on the real disk, with RunProgram turning RuntimeErrors into exit codes.
 */
#include "fonttools/fntexport/fntexport.h"
#include "platform/dos/command_line.h"
#include "platform/dos/runtime_error.h"

int main(int argc, char** argv) {
  return dos::RunProgram([&] { return fntexport::FntexportMain(dos::Arguments(argc, argv), dos::RealDisk()); });
}
