// Writes a shape text of about the requested size (in bytes) to stdout: fonts of typical
// characters that use every command, repeated with varying numbers, so the compiler's whole
// command set is exercised.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const long target = argc > 1 ? std::atol(argv[1]) : 10L * 1000 * 1000;
  std::string out;
  out.reserve(static_cast<std::size_t>(target) + 4096);
  out += "Generated benchmark font\n*0,4,header\n(20,7,0,0)\n";
  char buf[512];
  unsigned n = 0;
  while (static_cast<long>(out.size()) < target) {
    unsigned code = 1 + n % 254;
    unsigned a = n % 15 + 1, b = (n / 7) % 16;
    std::snprintf(buf, sizeof buf,
                  "*%u,40,character %u\n"
                  "2,8,(%u,-%u),1,0%X%X,0%X4,0%XC,3,2,4,2,5,040,6,(2),\n"
                  "1,9,(3,4),(-4,%u),(12,-3),(0,0),10,(%u,-0%X3),\n"
                  "11,(0,128,0,5,0%X2),2,7,%u,1,044,02C,08A,0E0,2,8,(6,0),0\n",
                  code, code, a, b, a, b, b, a, n % 100, a, b & 7, b & 7, (code + 1) % 256);
    out += buf;
    ++n;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
