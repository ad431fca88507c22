// Test support: the string tables of .rc source files, read as windres reads them, and the rules
// every translated table of a text family must keep against its English table.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rctables {

struct Table {
  int language = 0;   // the LANGUAGE statement's id: primary | sublanguage << 10
  std::string file;   // the file that holds the table
  std::map<int, std::string> texts;  // id -> text (UTF-8, escapes resolved)
};

// Every string table of the .rc file Path and of the files it includes with #include "...",
// in order. Ids may be numbers or names #defined in an included file. Throws std::runtime_error
// naming the file and line of anything it cannot read.
std::vector<Table> ReadStringTables(const std::string& path);

// A language of a family: its table's language id, a name for messages, and the ANSI code page
// its texts reach the program's windows in.
struct Language {
  int id;
  std::string name;
  std::string codePage;  // an iconv name
};

// What a family asks of its translations beyond the common rules.
struct FamilyRules {
  std::vector<Language> languages;        // the first is English, the table the others follow
  std::vector<std::set<int>> accessKeyGroups;  // ids shown together: their access keys differ
  std::set<int> buttonLabels;             // ids of buttons whose name other texts quote
  std::set<int> fileNames;                // ids that become file names in script lines
  std::size_t maxBytes = 1023;            // the loaders read into buffers of 1024 characters
};

// Every way the tables break the rules, each naming the language and the id: a language missing
// or twice, ids other than English's, an empty text, other placeholders ("{...}", "%s", "%d"),
// another number of access keys, other blanks or line breaks at either end, a character outside
// the language's code page, a text too long for the loaders, access keys that clash, a quoted
// button name that is not the language's own, a file name with a character Windows or the script
// grammar forbids.
std::vector<std::string> CheckFamily(const std::vector<Table>& tables, const FamilyRules& rules);

}  // namespace rctables
