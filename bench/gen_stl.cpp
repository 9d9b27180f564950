// Writes a binary STL of about N triangles for the viewer benchmark (bench/viewer.sh): a terrain, a
// square grid of two triangles a cell, its heights waves along x and y, standing on z as CAD models
// do.  usage: gen_stl TRIANGLES OUT.stl
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_stl TRIANGLES OUT.stl\n");
    return 1;
  }
  const long wanted = std::atol(argv[1]);
  const int n = std::max(1, static_cast<int>(std::lround(std::sqrt(wanted / 2.0))));
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  char header[80] = "gen_stl terrain";
  const uint32_t triangles = 2u * static_cast<uint32_t>(n) * static_cast<uint32_t>(n);
  std::fwrite(header, 1, sizeof header, out);
  std::fwrite(&triangles, 4, 1, out);
  auto height = [n](int i, int j) {
    return static_cast<float>(std::sin(i * 12.0 / n) * std::cos(j * 9.0 / n) * n * 0.05);
  };
  std::vector<char> row(static_cast<size_t>(n) * 2 * 50, 0);
  for (int i = 0; i < n; ++i) {
    char* at = row.data();
    for (int j = 0; j < n; ++j) {
      const float a[3] = {float(i), float(j), height(i, j)}, b[3] = {float(i + 1), float(j), height(i + 1, j)},
                  c[3] = {float(i + 1), float(j + 1), height(i + 1, j + 1)},
                  d[3] = {float(i), float(j + 1), height(i, j + 1)};
      const float* facets[2][3] = {{a, b, c}, {a, c, d}};
      for (auto& facet : facets) {
        std::memset(at, 0, 12);  // the facet normal: readers compute their own
        for (int k = 0; k < 3; ++k) std::memcpy(at + 12 + k * 12, facet[k], 12);
        at += 50;
      }
    }
    std::fwrite(row.data(), 1, row.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%u\n", triangles);
  return 0;
}
