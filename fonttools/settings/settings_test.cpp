/*
 * Checks the settings code end to end against real files: how ZORV.CFG lines are parsed, how the
 * language folder is put together from them, and which texts come back by number. The fixture
 * supplies an installation folder, Config writes its ZORV.CFG, and Init runs InitSettings with the
 * console captured in a string. MORVIA and ZORV.CFG have to be in place before Init, whereas
 * message files may appear later. The working directory and MORVIA belong to the whole process, so
 * the fixture puts the first back and unsets the second after a test.
 */
#include "fonttools/settings/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <string>

#include "fonttools/settings/config_file.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace settings {
namespace {

namespace fs = std::filesystem;
using testing_support::WriteText;

void SetMorvia(const char* value) { testing_support::SetEnv("MORVIA", value); }
void UnsetMorvia() { testing_support::UnsetEnv("MORVIA"); }

// The DOS examples are kept as written. On POSIX the test works in a folder holding "C:/CAD", so
// the path C:\CAD\ZORV.CFG opens there. On Windows C:\CAD is the real folder: the cases run only
// under Wine, whose drive C: is the test prefix's own, and remove it afterwards.
class DosInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
      GTEST_SKIP() << "the DOS examples would write to this machine's C:\\CAD";
    }
#endif
    saved_ = fs::current_path();
    // On POSIX "C:/CAD" is a relative path, so this change of directory has to come before the
    // folder is created, or it would land in the caller's directory.
    fs::current_path(dir_.path());
    fs::create_directories("C:/CAD");
  }
  void TearDown() override {
    // saved_ stays empty when SetUp skips, and TearDown still runs then. Without this return, the
    // removal below would delete the machine's own C:\CAD.
    if (saved_.empty()) return;
    // Members are destroyed after TearDown, so the process has left the temporary folder before
    // dir_ goes.
    fs::current_path(saved_);
    UnsetMorvia();
#ifdef _WIN32
    // Here the path is absolute and lies outside dir_, so it needs its own removal.
    fs::remove_all("C:/CAD");
#endif
  }
  void Config(const std::string& text) { WriteText("C:/CAD/ZORV.CFG", text); }

  testing_support::TempDir dir_;
  fs::path saved_;
};

// A plain relative value goes behind the installation directory. A leading "^" puts PATHNET there
// instead, but only with DONET exactly TRUE and a PATHNET that passes the drive check: "n:\SHARE"
// and "N" both fall back to the installation. "~" does the same with PATHPROJECT, where a relative
// project is joined as written, so PRJ and DEU give PRJDEU, while P:\PRJ gains a separator. The
// first matching line wins over later ones.
TEST_F(DosInstallation, ResolvesTheLanguageDirectory) {
  struct Case {
    const char* config;
    const char* dir;
  } cases[] = {
      {"", "C:\\CAD\\"},
      {"PATHLANGUAGE = DEU\r\n", "C:\\CAD\\DEU\\"},
      {"pathlanguage=DEU\r\n", "C:\\CAD\\DEU\\"},
      {"PATHLANGUAGE   =DEU   \r\n", "C:\\CAD\\DEU\\"},
      {" PATHLANGUAGE=DEU\r\n", "C:\\CAD\\"},    // a leading blank is part of the name
      {"PATHLANGUAGE\r\nX=1\r\n", "C:\\CAD\\"},  // no "=": ignored
      {"!PATHLANGUAGE=ENG\r\nPATHLANGUAGE=DEU\r\n", "C:\\CAD\\DEU\\"},
      {"[eof]\r\nPATHLANGUAGE=DEU\r\n", "C:\\CAD\\DEU\\"},
      {"[EOF] the end\r\nPATHLANGUAGE=DEU\r\n", "C:\\CAD\\DEU\\"},
      {"PATHLANGUAGE=DEU\r\nPATHLANGUAGE=ENG\r\n", "C:\\CAD\\DEU\\"},
      {"PATHLANGUAGE=\"D:\\TEXTS\"\r\n", "D:\\TEXTS\\"},
      {"PATHLANGUAGE=D:\\TEXTS\\\r\n", "D:\\TEXTS\\"},
      {"PATHLANGUAGE=\\TEXTS\r\n", "\\TEXTS\\"},
      {"PATHLANGUAGE=De\"u\r\n", "C:\\CAD\\Deu\\"},
      {"DONET=TRUE\r\nPATHNET=N:\\SHARE\r\nPATHLANGUAGE=^DEU\r\n", "N:\\SHARE\\DEU\\"},
      {"DONET=true\r\nPATHNET=N:\\SHARE\r\nPATHLANGUAGE=^DEU\r\n", "C:\\CAD\\DEU\\"},
      {"DONET=TRUE\r\nPATHNET=n:\\SHARE\r\nPATHLANGUAGE=^DEU\r\n", "C:\\CAD\\DEU\\"},
      {"DONET=TRUE\r\nPATHNET=N\r\nPATHLANGUAGE=^DEU\r\n", "C:\\CAD\\DEU\\"},
      {"DOPROJECT=TRUE\r\nPATHPROJECT=PRJ\r\nPATHLANGUAGE=~DEU\r\n", "C:\\CAD\\PRJDEU\\"},
      {"DOPROJECT=TRUE\r\nPATHPROJECT=PRJ\\\r\nPATHLANGUAGE=~DEU\r\n", "C:\\CAD\\PRJ\\DEU\\"},
      {"DOPROJECT=TRUE\r\nPATHPROJECT=P:\\PRJ\r\nPATHLANGUAGE=~DEU\r\n", "P:\\PRJ\\DEU\\"},
      {"DOPROJECT=TRUE\r\nPATHPROJECT=P\r\nPATHLANGUAGE=~DEU\r\n", "C:\\CAD\\DEU\\"},
      {"DOPROJECT=TRUE\r\nPATHPROJECT=PRJ\r\nPATHLANGUAGE=^~DEU\r\n", "C:\\CAD\\PRJDEU\\"},  // no net dir
      {"DONET=TRUE\r\nPATHNET=N:\\\r\nDOPROJECT=TRUE\r\nPATHPROJECT=PRJ\\\r\nPATHLANGUAGE=^~DEU\r\n",
       "N:\\C:\\CAD\\PRJ\\DEU\\"},                    // both marks: net, then project, in front
      {"PATHLANGUAGE=~^DEU\r\n", "C:\\CAD\\^DEU\\"},  // "^" counts only first
#ifndef _WIN32
      {"PATHLANGUAGE=/opt/texts\r\n", "/opt/texts/"},  // "/" plays the part of "\" on POSIX
#endif
  };
  for (const auto& c : cases) {
    Config(c.config);
    EXPECT_EQ(ResolveConfigDir(dos::RealDisk(), "C:\\CAD\\", "language"), c.dir) << c.config;
  }
}

TEST_F(DosInstallation, LongLinesAndValuesAreCut) {
  // The line is cut to 120 characters, the value to 80.
  Config("PATHLANGUAGE=" + std::string(100, 'x') + "\r\nPATHX=" + std::string(112, 'y') + "z\r\n");
  // The first line has 13 + 100 = 113 characters and escapes the line limit, so only the value
  // limit shortens it.
  EXPECT_EQ(ReadConfigValue(dos::RealDisk(), "C:\\CAD\\", "PATHLANGUAGE").value, std::string(80, 'x'));
  Config("PATHX=" + std::string(113, 'y') + "=1\r\n");
  // The second "=" is character 120 and the "1" after it is cut off; the key is still found, since
  // its own "=" is character 6.
  EXPECT_EQ(ReadConfigValue(dos::RealDisk(), "C:\\CAD\\", "PATHX").status, ConfigStatus::kFound);
  Config(std::string(118, 'N') + "KEY=1\r\n");  // "=" lies past column 120: no "=" is left
  EXPECT_EQ(ReadConfigValue(dos::RealDisk(), "C:\\CAD\\", std::string(118, 'N') + "KEY").status, ConfigStatus::kNoKey);
}

TEST_F(DosInstallation, ReadConfigValueStatus) {
  Config("A=1\r\n");
  // kNoDirectory stands for an empty directory string; a named folder that does not exist gives
  // kNoFile, as the next check shows.
  EXPECT_EQ(ReadConfigValue(dos::RealDisk(), "", "A").status, ConfigStatus::kNoDirectory);
  EXPECT_EQ(ReadConfigValue(dos::RealDisk(), "C:\\NONE\\", "A").status, ConfigStatus::kNoFile);
  auto missing = ReadConfigValue(dos::RealDisk(), "C:\\CAD\\", "B");
  EXPECT_EQ(missing.status, ConfigStatus::kNoKey);
  EXPECT_EQ(missing.value, "");
  // Keys match without regard to case: "a" finds "A=1".
  auto found = ReadConfigValue(dos::RealDisk(), "C:\\CAD\\", "a");
  EXPECT_EQ(found.status, ConfigStatus::kFound);
  EXPECT_EQ(found.value, "1");
}

struct InitRun {
  bool ok;
  std::string screen;
  Settings settings;
};

InitRun Init(const char* key) {
  InitRun run;
  dos::TextConsole console(nullptr, [&](std::string_view t) { run.screen.append(t); }, {});
  run.ok = run.settings.InitSettings(key, console, dos::RealDisk());
  // The console's callback writes into the local `run`, so pending text must arrive before `run`
  // is returned.
  console.Flush();
  return run;
}

TEST_F(DosInstallation, InitSettingsFindsTheMessageFile) {
  Config("! no language configured\r\n");
  // With or without a trailing separator, MORVIA must lead to the same paths, with exactly one
  // separator at the join.
  for (const char* morvia : {"C:\\CAD", "C:\\CAD\\"}) {
    SetMorvia(morvia);
    auto run = Init("FNTSIZE");
    // No FNTSIZE.MSG exists here: InitSettings succeeds without it, and a missing message file
    // shows up only when a text is asked for.
    ASSERT_TRUE(run.ok) << morvia;
    EXPECT_EQ(run.screen, "");
    EXPECT_EQ(run.settings.InstallDir(), "C:\\CAD\\");
    EXPECT_EQ(run.settings.MessageFilePath(), "C:\\CAD\\FNTSIZE.MSG");
  }
  Config("PATHLANGUAGE=DEU\r\n");
  EXPECT_EQ(Init("FNTLINE").settings.MessageFilePath(), "C:\\CAD\\DEU\\FNTLINE.MSG");
}

TEST_F(DosInstallation, InitSettingsComplaints) {
  UnsetMorvia();
  auto unset = Init("FNTSIZE");
  EXPECT_FALSE(unset.ok);
  EXPECT_EQ(unset.screen, "SET MORVIA ???\n");

  SetMorvia("");
  // A MORVIA that is set but empty counts as unset.
  EXPECT_EQ(Init("FNTSIZE").screen, "SET MORVIA ???\n");

  SetMorvia("C:\\CAD");  // the folder is there, ZORV.CFG is not
  auto noConfig = Init("FNTSIZE");
  EXPECT_FALSE(noConfig.ok);
  EXPECT_EQ(noConfig.screen, "ZORV.CFG nicht gefunden\n");
}

// A message file as a DOS text file: the terminator, then one 60-character line per message.
std::string MessageFile(char terminator, const std::vector<std::string>& texts) {
  // This single byte shifts all records: message n starts at offset 1 + (n - 1) * 62, so message 2
  // starts at 63.
  std::string file(1, terminator);
  for (const auto& t : texts) {
    // A text of 60 characters or more gets no terminator, which is how the tests build an
    // unterminated record.
    std::string line = t.size() >= 60 ? t : t + terminator;
    line.resize(60, ' ');
    // 60 characters plus CR and LF make up the 62-byte record.
    file += line + "\r\n";
  }
  return file;
}

TEST_F(DosInstallation, MessageTextByNumber) {
  Config("PATHLANGUAGE=DEU\r\n");
  SetMorvia("C:\\CAD");
  auto run = Init("FNTSPACE");
  ASSERT_TRUE(run.ok);
  const Settings& s = run.settings;
  // The same Settings object is used before and after the file is written, which shows that the
  // file is opened at each request and not cached by Init.
  EXPECT_EQ(s.MessageText(1), "*** C:\\CAD\\DEU\\FNTSPACE.MSG NICHT GEFUNDEN ***");

  fs::create_directories("C:/CAD/DEU");
  WriteText("C:/CAD/DEU/FNTSPACE.MSG",
            MessageFile('$', {"Eins", "", "  Drei mit Blanks  ", std::string(60, 'x'), "Fuenf"}));
  // Three failures stay distinct: an unterminated record gives an empty text, a number past the
  // end gives "[n]", and zero or a negative number gives the index complaint. Message 32767 would
  // start at offset 1 + 32766 * 62 = 2031493, so the offset needs more than 16 bits.
  struct Case {
    std::int16_t n;
    std::string text;
  } cases[] = {
      {1, "Eins"},
      {2, ""},
      {3, "  Drei mit Blanks  "},
      {4, ""},  // no terminator within the 60 characters
      {5, "Fuenf"},
      {6, "[6]"},
      {0, "*** INDEX FEHLER in C:\\CAD\\DEU\\FNTSPACE.MSG ***"},
      {-1, "*** INDEX FEHLER in C:\\CAD\\DEU\\FNTSPACE.MSG ***"},
      {32767, "[32767]"},
  };
  for (const auto& c : cases) EXPECT_EQ(s.MessageText(c.n), c.text) << c.n;

  WriteText("C:/CAD/DEU/FNTSPACE.MSG", "$kurz");  // too short to hold record 0
  EXPECT_EQ(s.MessageText(1), "[1]");
}

TEST(LanguageOfFolder, TheFoldersNameTellsTheLanguage) {
  struct Case {
    const char* dir;
    Language language;
  } cases[] = {
      {"C:\\CAD\\ENG\\", Language::kEnglish},
      {"C:\\CAD\\eng\\", Language::kEnglish},
      {"D:\\TEXTS\\English", Language::kEnglish},
      {"N:\\SHARE\\US", Language::kEnglish},
      {"C:\\CAD\\DEU\\", Language::kGerman},
      {"C:\\CAD\\", Language::kGerman},
      {"C:\\ENG\\TXT\\", Language::kGerman},  // the language folder's own name counts
      {"C:ENG\\", Language::kEnglish},
      {"", Language::kGerman},
  };
  // Trailing separators are ignored and a drive colon also ends a component, so "C:ENG\" is judged
  // by "ENG".
  for (const auto& c : cases) EXPECT_EQ(LanguageOfFolder(c.dir), c.language) << c.dir;
}

// Texts an installation words itself, in a file of the message layout in its language folder.
TEST_F(DosInstallation, LanguageTextsFromTheLanguageFolder) {
  Config("PATHLANGUAGE=ENG\r\n");
  SetMorvia("C:\\CAD");
  auto run = Init("FNTSPACE");
  ASSERT_TRUE(run.ok);
  const Settings& s = run.settings;
  EXPECT_EQ(s.LanguageDir(), "C:\\CAD\\ENG\\");
  // The ENG folder has not been created yet; the language comes from the configured name alone.
  EXPECT_EQ(s.language(), Language::kEnglish);
  EXPECT_EQ(s.LanguageText("EXTRA.MSG", 1), std::nullopt);  // no such file

  fs::create_directories("C:/CAD/ENG");
  WriteText("C:/CAD/ENG/EXTRA.MSG", MessageFile('$', {"One", "", std::string(60, 'x')}));
  EXPECT_EQ(s.LanguageText("EXTRA.MSG", 1), "One");
  EXPECT_EQ(s.LanguageText("EXTRA.MSG", 2), std::nullopt);  // empty: the tool's own text serves
  EXPECT_EQ(s.LanguageText("EXTRA.MSG", 3), std::nullopt);  // no terminator
  // Three records fill 1 + 3 * 62 = 187 bytes, so message 4 would start exactly at the end of the
  // file.
  EXPECT_EQ(s.LanguageText("EXTRA.MSG", 4), std::nullopt);  // past the end
  // Number 0 yields nullopt here, where MessageText would return its index complaint.
  EXPECT_EQ(s.LanguageText("EXTRA.MSG", 0), std::nullopt);
}

}  // namespace
}  // namespace settings
