// The runtime (runtime/: the library libcef.so, with its tests) and the wrapper programs link
// (wrapper/) are two targets that meet only in the two tables the library exports.
//
// The runtime is laid out by process: common/ (every process) includes neither browser/ nor
// renderer/, which never include each other; only the library's exports beside them bind all three.
// And no unit (a header with its sources) reaches itself through what it includes. The JavaScript
// engine and the API objects it keeps count as one unit: the engine lets go of its contexts and
// values at exit and they call on it, so their headers, one a class, cannot stand apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kCef = fs::path(MORVIA_SOURCE_DIR) / "platform" / "cef";
const fs::path kRuntime = kCef / "runtime";

// Every source file under `folder` (its path there) with the files of `part` (a folder of
// platform/cef/) it includes, by their path in that folder.
std::map<std::string, std::vector<std::string>> Includes(const fs::path& folder, const std::string& part) {
  const std::regex include("^\\s*#\\s*include\\s+\"platform/cef/" + part + "/([^\"]+)\"");
  std::map<std::string, std::vector<std::string>> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) continue;
    std::vector<std::string>& included = files[fs::relative(path, folder).generic_string()];
    std::ifstream in(path);
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
      if (std::regex_search(line, match, include)) included.push_back(match[1]);
  }
  return files;
}

// Every source file of the runtime (its path under runtime/) with the runtime files it includes.
std::map<std::string, std::vector<std::string>> RuntimeIncludes() { return Includes(kRuntime, "runtime"); }

// "browser", "common" or "renderer"; "" for the files beside them.
std::string PartOf(const std::string& file) {
  size_t slash = file.find('/');
  return slash == std::string::npos ? "" : file.substr(0, slash);
}

// The unit a file belongs to: engine.h, engine.cpp and an engine-posix.cpp are "renderer/engine",
// and so are the engine's contexts and values (v8_context, v8_value).
std::string UnitOf(const std::string& file) {
  std::string unit = file.substr(0, file.rfind('.'));
  for (const char* platform : {"-posix", "-win32"}) {
    size_t at = unit.rfind(platform);
    if (at != std::string::npos && at + std::char_traits<char>::length(platform) == unit.size()) unit.erase(at);
  }
  if (unit == "renderer/v8_context" || unit == "renderer/v8_value") return "renderer/engine";
  return unit;
}

TEST(CefRuntimeLayout, EachPartIncludesOnlyWhatItMay) {
  const std::map<std::string, std::set<std::string>> allowed = {
      {"common", {"common"}},
      {"browser", {"browser", "common"}},
      {"renderer", {"renderer", "common"}},
      {"", {"", "common", "browser", "renderer"}},
  };
  const auto files = RuntimeIncludes();
  ASSERT_TRUE(files.count("common/process.h")) << "no runtime sources under " << kRuntime;
  for (const auto& [file, included] : files) {
    ASSERT_TRUE(allowed.count(PartOf(file))) << file << " is in no part of the runtime";
    for (const std::string& header : included) {
      EXPECT_TRUE(files.count(header)) << file << " includes " << header << ", which does not exist";
      EXPECT_TRUE(allowed.at(PartOf(file)).count(PartOf(header))) << file << " includes " << header;
    }
  }
}

TEST(CefRuntimeLayout, TheRuntimeAndTheWrapperShareOnlyTheTables) {
  const std::set<std::string> tables = {"entry_table.h", "test_table.h"};
  const auto runtime = Includes(kRuntime, "wrapper");
  ASSERT_TRUE(runtime.count("entry.cpp")) << "no runtime sources under " << kRuntime;
  for (const auto& [file, included] : runtime)
    for (const std::string& header : included)
      EXPECT_TRUE(tables.count(header)) << file << " includes wrapper/" << header;
  const auto wrapper = Includes(kCef / "wrapper", "runtime");
  ASSERT_TRUE(wrapper.count("wrapper.cpp")) << "no wrapper sources under " << kCef / "wrapper";
  for (const auto& [file, included] : wrapper)
    for (const std::string& header : included) ADD_FAILURE() << "wrapper/" << file << " includes runtime/" << header;
}

TEST(CefRuntimeLayout, NoUnitReachesItselfThroughItsIncludes) {
  std::map<std::string, std::set<std::string>> uses;
  for (const auto& [file, included] : RuntimeIncludes()) {
    const std::string unit = UnitOf(file);
    if (unit.size() > 5 && unit.compare(unit.size() - 5, 5, "_test") == 0) continue;  // tests use their unit
    for (const std::string& header : included)
      if (UnitOf(header) != unit) uses[unit].insert(UnitOf(header));
  }
  ASSERT_FALSE(uses.empty());
  enum class Mark { kOpen, kDone };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& unit) {
    marks[unit] = Mark::kOpen;
    path.push_back(unit);
    for (const std::string& next : uses[unit]) {
      auto mark = marks.find(next);
      if (mark == marks.end()) {
        visit(next);
      } else if (mark->second == Mark::kOpen) {
        std::string circle;
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) circle += *it + " -> ";
        ADD_FAILURE() << "include circle: " << circle << next;
      }
    }
    path.pop_back();
    marks[unit] = Mark::kDone;
  };
  for (const auto& [unit, _] : uses)
    if (!marks.count(unit)) visit(unit);
}

}  // namespace
