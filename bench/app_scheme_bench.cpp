// The "app" scheme handler against plain file reading:
//  1. one 100 MB file through Open and Read in 64 KiB pieces, against read() of the same file in
//     64 KiB pieces (target: at most 1.5x);
//  2. 10,000 requests for 1 KiB files, against open + read + close of the same files (target: at
//     most 2x).
// Best of several rounds each; the files stay in the page cache after the first round. Then the
// peak memory the handler adds while it serves the 100 MB file and a 4 GiB one (sparse).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/cef_fakes.h"
#include "webhost/scheme/MvCefAppSchemeHandler.h"

namespace {

constexpr int kPiece = 64 * 1024;

std::size_t ServeOne(const std::string& url, std::vector<char>& buf) {
  CefRefPtr<CefRequest> request = new testing_support::FakeRequest(url);
  CefRefPtr<CefResourceHandler> handler = TAppSchemeHandler::Create(nullptr, nullptr, "app", request);
  bool handle = false;
  handler->Open(request, handle, nullptr);
  std::size_t total = 0;
  int n = 0;
  while (handler->Read(buf.data(), kPiece, n, nullptr)) total += static_cast<std::size_t>(n);
  return total;
}

std::size_t ReadPlain(const std::string& path, std::vector<char>& buf) {
  int fd = ::open(path.c_str(), O_RDONLY);
  std::size_t total = 0;
  ssize_t n;
  while ((n = ::read(fd, buf.data(), kPiece)) > 0) total += static_cast<std::size_t>(n);
  ::close(fd);
  return total;
}

// The process's peak resident memory (KB) since the last reset.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// How much the peak grows while `f` runs, in MB.
template <typename F>
double PeakGrowthMb(F f) {
  ResetPeak();
  const long before = PeakKb();
  f();
  return static_cast<double>(PeakKb() - before) / 1024;
}

template <typename F>
double BestMs(int rounds, F f) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("app_scheme_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(root / "small");
  {
    std::ofstream big(root / "big.bin", std::ios::binary);
    std::string block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) big << block;
    std::string small(1024, 'y');
    for (int i = 0; i < 10000; ++i) std::ofstream(root / "small" / ("f" + std::to_string(i) + ".js")) << small;
  }
  SetAppSchemeRootPath(root.string() + "/");
  std::vector<char> buf(kPiece);
  std::size_t sink = 0;

  double plainBig = BestMs(rounds, [&] { sink += ReadPlain((root / "big.bin").string(), buf); });
  double servedBig = BestMs(rounds, [&] { sink += ServeOne("app://ui/big.bin", buf); });
  double plainSmall = BestMs(rounds, [&] {
    for (int i = 0; i < 10000; ++i)
      sink += ReadPlain((root / "small" / ("f" + std::to_string(i) + ".js")).string(), buf);
  });
  double servedSmall = BestMs(rounds, [&] {
    for (int i = 0; i < 10000; ++i) sink += ServeOne("app://ui/small/f" + std::to_string(i) + ".js", buf);
  });
  std::ofstream(root / "huge.bin").close();
  std::filesystem::resize_file(root / "huge.bin", std::uintmax_t{4} << 30);
  const double bigMb = PeakGrowthMb([&] { sink += ServeOne("app://ui/big.bin", buf); });
  const double hugeMb = PeakGrowthMb([&] { sink += ServeOne("app://ui/huge.bin", buf); });
  std::filesystem::remove_all(root);

  std::printf("100 MB file:        read() %7.1f ms   handler %7.1f ms   ratio %5.2f (target <= 1.5)\n", plainBig,
              servedBig, servedBig / plainBig);
  std::printf("10,000 1 KiB files: read() %7.1f ms   handler %7.1f ms   ratio %5.2f (target <= 2)\n", plainSmall,
              servedSmall, servedSmall / plainSmall);
  std::printf("peak memory added while serving: 100 MB file %.1f MB, 4 GiB file %.1f MB\n", bigMb, hugeMb);
  return sink == 0;  // keeps the reads from being optimised away
}
