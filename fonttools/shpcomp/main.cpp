/*
 * Runs ShpcompMain inside dos::RunProgram on the standard console and real disk, returning its
 * result.
 */
#include "fonttools/shpcomp/shpcomp.h"
#include "platform/dos/command_line.h"
#include "platform/dos/runtime_error.h"

int main(int argc, char** argv) {
  return dos::RunProgram(
      [&] { return shpcomp::ShpcompMain(dos::CommandTail(argc, argv), dos::StdConsole(), dos::RealDisk()); });
}
