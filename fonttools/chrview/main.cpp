/*
 * Runs ChrviewMain on the real disk, building its arguments inside RunProgram's callback.
 */
#include "fonttools/chrview/chrview.h"
#include "platform/dos/command_line.h"
#include "platform/dos/runtime_error.h"

int main(int argc, char** argv) {
  return dos::RunProgram([&] { return chrview::ChrviewMain(dos::Arguments(argc, argv), dos::RealDisk()); });
}
