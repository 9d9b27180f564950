/*
 * Hands the jhfconv run to dos::RunProgram, whose result becomes the exit code.
 */
#include "fonttools/jhfconv/jhfconv.h"
#include "platform/dos/command_line.h"
#include "platform/dos/runtime_error.h"

int main(int argc, char** argv) {
  return dos::RunProgram([&] { return jhfconv::JhfconvMain(dos::Arguments(argc, argv)); });
}
