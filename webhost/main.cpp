// MorviaWebHost: the executable the browser framework starts for every sub-process of the CAD
// application's embedded browser.
#include "webhost/bootstrap/MvCefLoader.h"

int main() {
  // Arguments are the framework's: the loader reads them from the process itself.
  TCefLoader::startSubProcess();
  TCefLoader::closeProcess();
  return 0;
}
