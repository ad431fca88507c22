// The program's string tables, read from their .rc sources: every language of each text family
// keeps the rules of its family against the English table (RcStringTables.h), every language file
// is built, and the reader and the rules themselves are checked on small tables with known faults.
#include "tests/resources/RcStringTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "resources/TextIds.h"

namespace {

using rctables::FamilyRules;
using rctables::Language;

// Three tests check the real resource tree under kSource, and the fixture tests run the same
// reader and rule checker on small .rc files in a temporary folder. For the real tree, the build's
// language list becomes a FamilyRules object, ReadStringTables turns a master .rc into tables, and
// CheckFamily compares them and returns its findings as text. An empty result means the family
// passes, so the fixture tests also prove that the checker does report known faults.
const std::string kSource = SETUP_SOURCE_DIR;

// The languages of a family ('I' installer texts, 'S' suite texts) from the build's language
// list, English first.
std::vector<Language> LanguagesOf(char family) {
  // A list that cannot be opened reads as empty text and yields no languages; the size assertions
  // in the two family tests turn that into a failure.
  std::ifstream in(kSource + "/cmake/Languages.cmake");
  const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An entry "German|x|0407|1252|IS" gives the name German, id 0x0407 and code page CP1252, and
  // belongs to both families. The second field is skipped. Matches keep the list's order, which
  // matters because CheckFamily takes the first language as the master.
  static const std::regex entry("\"(\\w+)\\|[^|]*\\|([0-9a-fA-F]{4})\\|([0-9]+)\\|(\\w+)\"");
  std::vector<Language> out;
  for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it) {
    if ((*it)[4].str().find(family) == std::string::npos) continue;
    // Base 16 makes the id comparable with Table::language: "0407" becomes 0x0407, which is
    // primary 7 | sublanguage 1 << 10.
    out.push_back({std::stoi((*it)[2].str(), nullptr, 16), (*it)[1].str(), "CP" + (*it)[3].str()});
  }
  return out;
}

FamilyRules InstallerRules() {
  FamilyRules rules;
  rules.languages = LanguagesOf('I');
  // Back, Next and Cancel share the button panel; Finish replaces Cancel's text on a page
  // without the other two.
  rules.accessKeyGroups = {{1038, 1039, 1040}};
  // 1076 is quoted by other texts like the three above but stays out of their group, so its access
  // key may repeat one of theirs.
  rules.buttonLabels = {1038, 1039, 1040, 1076};
  return rules;
}

// Access key groups and button labels stay empty here, so those two checks have nothing to compare
// for this family.
FamilyRules SuiteRules() {
  FamilyRules rules;
  rules.languages = LanguagesOf('S');
  // Names of Start-menu shortcuts and folders, written into the install scripts' lines.
  rules.fileNames = {5076, 5081, 5172, 5211, 5214, 5215, 5275, 5290, 5531};
  return rules;
}

// Failures are added without stopping, so one run lists every problem of the family instead of
// only the first.
void ExpectKept(const std::string& master, const FamilyRules& rules) {
  const auto tables = rctables::ReadStringTables(kSource + "/resources/" + master);
  for (const std::string& problem : rctables::CheckFamily(tables, rules)) ADD_FAILURE() << master << ": " << problem;
}

TEST(StringTables, InstallerTextsKeepTheirRulesInEveryLanguage) {
  // The exact count notices an entry that no longer fits the pattern and would otherwise drop out
  // silently. Adding a language to the list means raising this number.
  ASSERT_EQ(InstallerRules().languages.size(), 12u);
  ExpectKept("InstallerTexts.rc", InstallerRules());
}

TEST(StringTables, SuiteTextsKeepTheirRulesInEveryLanguage) {
  ASSERT_EQ(SuiteRules().languages.size(), 20u);
  ExpectKept("SuiteTexts.rc", SuiteRules());
}

// A language file that the family's .rc does not include would never reach the program.
TEST(StringTables, EveryLanguageFileIsBuiltAndNamedAfterItsLanguage) {
  for (const auto& [master, folder, rules] : {std::tuple{"InstallerTexts.rc", "InstallerTexts", InstallerRules()},
                                              std::tuple{"SuiteTexts.rc", "SuiteTexts", SuiteRules()}}) {
    const auto tables = rctables::ReadStringTables(kSource + "/resources/" + master);
    std::set<std::string> built;
    for (const auto& t : tables) {
      built.insert(std::filesystem::path(t.file).filename().string());
      const auto language = std::find_if(rules.languages.begin(), rules.languages.end(),
                                         [&](const Language& l) { return l.id == t.language; });
      // A table whose language is not in the family's list is passed over here without a failure;
      // only listed ones have their file name compared.
      if (language != rules.languages.end()) {
        EXPECT_EQ(std::filesystem::path(t.file).stem().string(), language->name) << t.file;
      }
    }
    // A file counts as built only if at least one table came from it, so any other entry lying in
    // this folder fails the test too.
    for (const auto& file : std::filesystem::directory_iterator(kSource + "/resources/" + folder))
      EXPECT_TRUE(built.count(file.path().filename().string())) << file.path() << " is not included by " << master;
  }
}

// Texts that read alike in pairs: a swap inside a pair keeps every rule above. Each language's pair
// is told apart by the reviewed glossary of tests/data/: the text holds the word, its partner not.
TEST(StringTables, SuiteTextsOfAPairAreEachTheirOwn) {
  const std::map<std::string, std::pair<int, int>> pairs = {
      {"IDS_BACKUP_USER_DATA", {IDS_BACKUP_USER_DATA, IDS_RESTORE_USER_DATA}},
      {"IDS_RESTORE_USER_DATA", {IDS_RESTORE_USER_DATA, IDS_BACKUP_USER_DATA}},
      {"IDS_SYSTEM_WIZARD", {IDS_SYSTEM_WIZARD, IDS_SYSTEM_SETTINGS}},
      {"IDS_SYSTEM_SETTINGS", {IDS_SYSTEM_SETTINGS, IDS_SYSTEM_WIZARD}},
      {"IDS_WELCOME_UNINSTALL_DESC", {IDS_WELCOME_UNINSTALL_DESC, IDS_WELCOME_INSTALL_DESC}},
      {"IDS_FINISH_UNINSTALL_DESC", {IDS_FINISH_UNINSTALL_DESC, IDS_FINISH_INSTALL_DESC}},
  };
  std::map<std::string, const rctables::Table*> byLanguage;
  const auto tables = rctables::ReadStringTables(kSource + "/resources/SuiteTexts.rc");
  for (const auto& t : tables) byLanguage[std::filesystem::path(t.file).stem().string()] = &t;
  std::ifstream in(kSource + "/tests/data/suite-text-glossary.txt");
  ASSERT_TRUE(in) << "no glossary";
  std::set<std::string> covered;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string language, id, word;
    ASSERT_TRUE(std::getline(fields, language, '\t') && std::getline(fields, id, '\t') &&
                std::getline(fields, word))
        << line;
    SCOPED_TRACE(language + " " + id + " \"" + word + "\"");
    ASSERT_TRUE(byLanguage.count(language)) << "no such language";
    ASSERT_TRUE(pairs.count(id)) << "no such pair";
    const auto& texts = byLanguage.at(language)->texts;
    const auto [own, partner] = pairs.at(id);
    EXPECT_NE(texts.at(own).find(word), std::string::npos) << texts.at(own);
    EXPECT_EQ(texts.at(partner).find(word), std::string::npos) << texts.at(partner);
    covered.insert(language + " " + id);
  }
  // Every language has its word for every text of the glossary.
  for (const auto& [language, table] : byLanguage)
    for (const auto& [id, ids] : pairs)
      EXPECT_TRUE(covered.count(language + " " + id)) << language << " " << id;
}

class StringTableRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder;
    // tests within one process run in turn and can reuse the name.
    dir = std::filesystem::temp_directory_path() / ("rctables-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    // Binary mode keeps line ends and UTF-8 bytes as given. The temporary stream closes at the end
    // of the statement, so the file is complete before its path is returned.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  std::filesystem::path dir;
};

TEST_F(StringTableRules, ReadsTextsAsWindresDoes) {
  Write("Ids.h",
        "#pragma once\n#define IDS_FIRST 100 // first\n#define IDS_SECOND (IDS_FIRST)\n"
        "#ifndef RC_INVOKED\nconstexpr int kNotForRc = 1;\n#endif\n");
  // The header <winresrc.h> is not written to the folder, so the reader has to get by without it.
  // The second table carries its own LANGUAGE, which must win over the earlier statement: 0x11 | 1
  // << 10 is 0x0411, not 0x0407.
  const std::string master = Write("Master.rc",
                                   "#include \"Ids.h\"\n#include <winresrc.h>\n#pragma code_page(65001)\n"
                                   "/* a comment\n   over lines */\nLANGUAGE 0x07, 0x01\n"
                                   "STRINGTABLE\nBEGIN\n"
                                   "  IDS_FIRST \"Klicken Sie auf \"\"Weiter\"\".\\r\\n\\tEnde\\\\ // no comment\"\n"
                                   "  101, \"one \" \"two\" // a comment\n"
                                   "END\n"
                                   "STRINGTABLE LANGUAGE 0x11, 0x01\n{\n  102 \"\xE6\xAC\xA1\xE3\x81\xB8(&N)\"\n}\n");
  const auto tables = rctables::ReadStringTables(master);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].language, 0x0407);
  EXPECT_EQ(tables[0].texts.at(100), "Klicken Sie auf \"Weiter\".\r\n\tEnde\\ // no comment");
  EXPECT_EQ(tables[0].texts.at(101), "one two");
  EXPECT_EQ(tables[1].language, 0x0411);
  EXPECT_EQ(tables[1].texts.at(102), "\xE6\xAC\xA1\xE3\x81\xB8(&N)");
}

TEST_F(StringTableRules, RefusesWhatWindresWouldReadOtherwise) {
  const struct {
    const char* rc;
    const char* message;
  } cases[] = {
      {"LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n 1 \"caf\xC3\xA9\"\nEND\n", "without #pragma code_page(65001)"},
      {"LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", "id given twice"},
      {"LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n UNKNOWN \"a\"\nEND\n", "not a number"},
      {"LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n 1 \"open\nEND\n", "unterminated string"},
  };
  for (const auto& c : cases) {
    try {
      rctables::ReadStringTables(Write("Bad.rc", c.rc));
      ADD_FAILURE() << "read: " << c.rc;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The colon after the name checks that the message goes on to a position in the file.
      EXPECT_NE(std::string(e.what()).find("Bad.rc:"), std::string::npos) << e.what();
    }
  }
}

TEST_F(StringTableRules, EachBrokenRuleNamesTheLanguageAndTheText) {
  // English text 3 quotes text 1 without its ampersand, so German must quote "Weiter" but says
  // "Vor". German text 6 has the right placeholders in swapped order, which must count as a
  // difference.
  const std::string master = Write(
      "Master.rc",
      "#pragma code_page(65001)\n"
      "LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n"
      "  1 \"&Next\"\n  2 \"&Cancel\"\n  3 \"Click \"\"Next\"\" to go on.\"\n  4 \"Copying file: \"\n"
      "  5 \"Remove {ProductName} now.\"\n  6 \"%d of %s\"\n  7 \"Online Help\"\n  8 \"Ready\"\n  9 \"Gone\"\n"
      "END\n"
      "LANGUAGE 7, 1\nSTRINGTABLE\nBEGIN\n"
      "  1 \"&Weiter\"\n  2 \"&Wegwerfen\"\n  3 \"Klicken Sie bitte auf \xE2\x80\x9E" "Vor\xE2\x80\x9C, um weiterzumachen.\"\n"
      "  4 \"Datei wird kopiert:\"\n  5 \"Entfernt {Product} jetzt.\"\n  6 \"%s von %d\"\n"
      "  7 \"Hilfe: online\"\n  8 \"\"\n  10 \"Zuviel\"\n"
      "END\n"
      "LANGUAGE 0x19, 1\nSTRINGTABLE\nBEGIN\n"
      "  1 \"&\xD0\x94\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xB5\"\n  2 \"\xD0\x9E\xD1\x82&\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0&\"\n"
      "  3 \"\xE3\x81\x82 \xD0\x94\xD0\xB0\xD0\xBB\xD0\xB5\xD0\xB5\"\n  4 \"a: \"\n  5 \"{ProductName}\"\n"
      "  6 \"%d %s\"\n  7 \"x\"\n  8 \"y\"\n  9 \"z\"\n"
      "END\n");
  FamilyRules rules;
  // Japanese is listed but has no table in the file, which provokes the "no table" report.
  rules.languages = {{0x0409, "English", "CP1252"}, {0x0407, "German", "CP1252"}, {0x0419, "Russian", "CP1251"},
                     {0x0411, "Japanese", "CP932"}};
  rules.accessKeyGroups = {{1, 2}};
  rules.buttonLabels = {1, 2};
  rules.fileNames = {7};
  // The limit applies after conversion to the code page: German text 3 takes 51 bytes in UTF-8 but
  // 47 in CP1252, where each curly quote is one byte.
  rules.maxBytes = 30;
  const auto problems = rctables::CheckFamily(rctables::ReadStringTables(master), rules);
  const std::vector<std::string> expected = {
      "German (0x0407), text 2: access key of \"&Wegwerfen\" is also text 1's",
      "German (0x0407), text 3: names the button \"Weiter\" (text 1) otherwise",
      "German (0x0407), text 4: blanks or line breaks at its ends differ from English",
      "German (0x0407), text 5: placeholders \"{...}\" differ from English",
      "German (0x0407), text 6: placeholders %s/%d differ from English",
      "German (0x0407), text 7: not usable as a file name in a script line",
      "German (0x0407), text 8: empty",
      "German (0x0407), text 9: missing",
      "German (0x0407), text 10: not in the English table",
      "German (0x0407), text 3: 47 bytes in code page CP1252, more than the 30 the loaders read",
      "Russian (0x0419), text 2: 2 access keys where English has 1",
      "Russian (0x0419), text 3: a character has no place in code page CP1251",
      "Japanese (0x0411): no table",
  };
  for (const std::string& e : expected) {
    // Only the start of a problem has to match, and order is ignored; the size comparison below
    // rules out extra reports.
    const bool found = std::any_of(problems.begin(), problems.end(),
                                   [&](const std::string& p) { return p.rfind(e, 0) == 0; });
    EXPECT_TRUE(found) << "not reported: " << e;
  }
  // Nothing else: English itself keeps every rule, and Russian's own button name is quoted.
  EXPECT_EQ(problems.size(), expected.size()) << ::testing::PrintToString(problems);
}

}  // namespace
