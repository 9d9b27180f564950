// MorviaWebHost: the executable the browser framework starts for every sub-process of the CAD
// application's embedded browser. Built a second time as a loadable module (MorviaWebHost.so beside
// the executable): the browser engine runs its pages in web processes of its own, and the
// framework's extension there runs this same start-up through morvia_web_host_main.
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "webhost/bootstrap/MvCefLoader.h"

namespace {

int RunWebHost() {
  // Arguments are the framework's: the loader reads them from the process itself.
  TCefLoader::startSubProcess();
  TCefLoader::closeProcess();
  return 0;
}

}  // namespace

#ifdef MORVIA_WEB_HOST_MODULE
// The module's entry, as main() with the arguments of a render process (program first).
extern "C" __attribute__((visibility("default"))) int morvia_web_host_main(int argc, char** argv) {
  if (argc < 1 || !argv) return 1;
  desktop::UseProgramIdentity(argv[0], std::vector<std::string>(argv + 1, argv + argc));
  return RunWebHost();
}
#else
int main() { return RunWebHost(); }
#endif
