// Writes a digitized user font of the requested number of data lines to stdout: characters of
// twelve strokes each, most of them joined into paths, some with gaps, some shifted.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::string out;
  out.reserve(static_cast<std::size_t>(lines) * 48 + 512);
  out += "FIELD    0.0 0.0 2.6 0.0\nHEIGHT   0 0 0 2.54\nDESCENT  0 0 0 0.54\nORIGINX  0 0 0 0\nORIGINY  0 0.54 0 0\n";
  char buf[128];
  double x = 0, y = 0.54;
  for (long i = 0; i < lines; ++i) {
    const long ch = i / 12, k = i % 12;
    const char name = static_cast<char>(33 + ch % 90);
    if (k == 0) {
      x = ch % 7 == 0 ? 3.0 + (ch % 5) * 0.1 : (ch % 5) * 0.1;  // every seventh starts outside the field
      y = 0.54 + (ch % 3) * 0.2;
    }
    double nx = x + 0.04 * ((i * 7) % 11) - 0.2, ny = y + 0.03 * ((i * 5) % 13) - 0.18;
    if (k == 6) x += 0.1;  // a gap in the middle of each character
    std::snprintf(buf, sizeof buf, "%c%-7ld %.4f %.4f %.4f %.4f\n", name, ch % 1000, x, y, nx, ny);
    out += buf;
    x = nx;
    y = ny;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
