// bridge_types: writes the TypeScript declarations of every bridge into a folder, or checks that
// the folder's files are current.
//
//   bridge_types FOLDER           writes FOLDER/<ClassName>.d.ts for each bridge
//   bridge_types --check FOLDER   exit code 1, naming each file that is missing or differs
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "webhost/bridge/bridge_registry.h"
#include "webhost/bridge/bridge_types.h"

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: bridge_types [--check] FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[argc - 1];
  int result = 0;
  for (const TBridgeInfo* bridge : Bridges()) {
    const std::filesystem::path file = folder / TypesFileName(*bridge);
    const std::string text = TypeDeclarations(*bridge);
    if (check) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream current;
      current << in.rdbuf();
      if (!in || current.str() != text) {
        std::fprintf(stderr, "bridge_types: %s is not current; run bridge_types %s\n", file.string().c_str(),
                     folder.string().c_str());
        result = 1;
      }
      continue;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::fprintf(stderr, "bridge_types: cannot write %s\n", file.string().c_str());
      result = 1;
    }
  }
  return result;
}
