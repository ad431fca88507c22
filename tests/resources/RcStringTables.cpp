/*
 * Reads string tables from Windows resource scripts and checks the translations of a language
 * family against its English table. A Reader follows includes and conditionals and turns the lines
 * into one list of tokens plus the collected defines; a Parser then builds tables of id and text
 * from them, and a Checker compares those tables. An error in a script ends the reading with an
 * exception, while faults in the texts are collected and returned together. Texts are treated as
 * UTF-8 and converted to a language's code page only to test whether they fit. The first language
 * in the rules is the reference.
 */
#include "tests/resources/RcStringTables.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace rctables {

namespace {

// ---- Reading ----

struct Token {
  // Strings are stored with quotes removed and escapes resolved. File and line travel with each
  // token because includes mix several files in one list, and later errors still have to name the
  // place.
  enum Kind { kWord, kString, kPunct } kind;
  std::string text;
  std::string file;
  int line;
};

// Marked as not returning, so functions such as Evaluate and Number may end with a call to it
// instead of a return value.
[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// Only '/' separates folders here; a path without one lies in the current folder.
std::string Folder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Text made only of these blanks gives the empty string. Line feeds are not among them and stay.
std::string Trim(std::string s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Reads a quoted string at Line[Pos] (on the opening quote) as windres does: "" is a quote, C
// escapes are resolved. Pos ends behind the closing quote.
std::string ReadString(const std::string& line, std::size_t& pos, const std::string& file, int lineNo) {
  std::string out;
  // The loop header steps over the character just handled, so each branch has to leave pos on the
  // last character it used, not behind it.
  for (++pos;; ++pos) {
    if (pos >= line.size()) Fail(file, lineNo, "unterminated string");
    const char c = line[pos];
    if (c == '"') {
      if (pos + 1 < line.size() && line[pos + 1] == '"') {
        out += '"';
        ++pos;
        continue;
      }
      ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++pos >= line.size()) Fail(file, lineNo, "escape at the end of a line");
    const char e = line[pos];
    // The two strings run in parallel: the letter at index k stands for the character at index k
    // of values. Both must keep the same order and length.
    static const std::string simple = "nrtabfv\\\"'?";
    static const std::string values = "\n\r\t\a\b\f\v\\\"'?";
    if (const auto k = simple.find(e); k != std::string::npos) {
      out += values[k];
    } else if (e == 'x') {
      std::size_t end = pos + 1;
      while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end]))) ++end;
      // Checked here because stoi would throw on an empty text with an exception that names
      // neither file nor line.
      if (end == pos + 1) Fail(file, lineNo, "\\x without digits");
      out += static_cast<char>(std::stoi(line.substr(pos + 1, end - pos - 1), nullptr, 16));
      // Back onto the last digit, since the loop header moves on by one.
      pos = end - 1;
    } else if (e >= '0' && e <= '7') {
      // At most three octal digits belong to the escape: "\1234" is the character 0123, which is
      // 83, followed by a '4'.
      std::size_t end = pos;
      while (end < line.size() && end < pos + 3 && line[end] >= '0' && line[end] <= '7') ++end;
      out += static_cast<char>(std::stoi(line.substr(pos, end - pos), nullptr, 8));
      pos = end - 1;
    } else {
      Fail(file, lineNo, std::string("unknown escape \\") + e);
    }
  }
}

// One instance reads the main file and all its includes, so tokens and defines pile up in reading
// order. A condition sees the defines made before it. The Parser runs after all reading is done
// and sees the last value given to each name.
class Reader {
 public:
  std::vector<Token> tokens;
  // Resource compilers define this name, and headers use it to choose the part meant for them.
  std::map<std::string, std::string> defines{{"RC_INVOKED", "1"}};

  // Calls itself through Directive for an include. The open conditions, the comment state and the
  // code page are local to a call, so they end with the file: an #if must be closed in the file
  // that opened it, and an included file needs its own code_page line.
  void ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::string line;
    int lineNo = 0;
    bool inComment = false;
    std::vector<bool> skipping;  // one entry per open #if: true while its lines are skipped
    bool utf8 = false;
    while (std::getline(in, line)) {
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string trimmed = Trim(line);
      // Directives are handled even in skipped parts, because nested #if and #endif lines must
      // still be counted there. Other lines in such parts never reach Tokenize.
      if (!inComment && !trimmed.empty() && trimmed[0] == '#') {
        Directive(trimmed, path, lineNo, skipping, utf8);
        continue;
      }
      // One skipped level is enough, wherever it is: an #if that holds inside a skipped one must
      // not bring its lines back.
      if (std::find(skipping.begin(), skipping.end(), true) != skipping.end()) continue;
      Tokenize(line, path, lineNo, inComment, utf8);
    }
    if (!skipping.empty()) Fail(path, lineNo, "#if without #endif");
  }

 private:
  bool Evaluate(const std::string& condition, const std::string& file, int line) {
    std::smatch m;
    static const std::regex defined(R"(^(!?)\s*defined\s*\(?\s*(\w+)\s*\)?$)");
    // The first group holds the '!' if there is one, and comparing the two truth values reverses
    // the answer then: for !defined(X) with X unknown, false == false gives true.
    if (std::regex_match(condition, m, defined)) return (m[1].length() == 0) == (defines.count(m[2]) > 0);
    if (condition == "0" || condition == "1") return condition == "1";
    Fail(file, line, "condition not understood: " + condition);
  }

  void Directive(const std::string& text, const std::string& file, int line, std::vector<bool>& skipping, bool& utf8) {
    std::istringstream words(text.substr(1));
    std::string name;
    words >> name;
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    if (const auto comment = rest.find("//"); comment != std::string::npos) rest = Trim(rest.substr(0, comment));
    if (name == "ifdef" || name == "ifndef" || name == "if") {
      // For ifndef the right side is false, so the condition holds when the name is absent.
      const bool on = name == "if" ? Evaluate(rest, file, line) : (defines.count(rest) > 0) == (name == "ifdef");
      // Pushed inside skipped parts as well, so that the matching #endif has an entry to remove.
      skipping.push_back(!on);
      return;
    }
    if (name == "else" || name == "endif") {
      if (skipping.empty()) Fail(file, line, "#" + name + " without #if");
      if (name == "else")
        skipping.back() = !skipping.back();
      else
        skipping.pop_back();
      return;
    }
    // Conditionals are dealt with by now; what follows takes effect only in lines that are not
    // skipped.
    if (std::find(skipping.begin(), skipping.end(), true) != skipping.end()) return;
    if (name == "include") {
      // The path is relative to the folder of the including file. The tokens of the included file
      // land at this point of the list, so the order of the tables follows the includes.
      if (rest.size() >= 2 && rest.front() == '"') ReadFile(Folder(file) + "/" + rest.substr(1, rest.find('"', 1) - 1));
      // <...> includes are the compiler's own headers: nothing of the tables is in them.
    } else if (name == "define") {
      // The first word is the name and the rest its value, stored as written; Number follows names
      // that stand for other names. Without a value the entry is empty, which is enough for
      // #ifdef.
      std::istringstream def(rest);
      std::string key, value;
      def >> key;
      std::getline(def, value);
      defines[key] = Trim(value);
    } else if (name == "pragma") {
      // 65001 is the code page number of UTF-8. Any other code page turns the flag off, and
      // Tokenize then accepts only ASCII texts.
      if (rest.rfind("code_page", 0) == 0) utf8 = rest.find("65001") != std::string::npos;
    } else if (name != "undef" && name != "error") {
      Fail(file, line, "directive not understood: #" + name);
    }
  }

  // inComment belongs to the caller, so a comment opened on one line goes on in the next. The
  // order of the tests matters: comment starts come before punctuation, and the L prefix of a
  // string comes before words, or the L would become a word of its own.
  void Tokenize(const std::string& line, const std::string& file, int lineNo, bool& inComment, bool utf8) {
    std::size_t pos = 0;
    while (pos < line.size()) {
      if (inComment) {
        const auto end = line.find("*/", pos);
        if (end == std::string::npos) return;
        inComment = false;
        pos = end + 2;
        continue;
      }
      const char c = line[pos];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos;
      } else if (line.compare(pos, 2, "//") == 0) {
        return;
      } else if (line.compare(pos, 2, "/*") == 0) {
        inComment = true;
        pos += 2;
      } else if (c == '"' || ((c == 'L' || c == 'l') && pos + 1 < line.size() && line[pos + 1] == '"')) {
        // Steps over the prefix, since ReadString expects pos on the opening quote.
        if (c != '"') ++pos;
        std::string s = ReadString(line, pos, file, lineNo);
        // Tests the text after its escapes are resolved, so a byte of 0x80 or more written as an
        // escape counts as well.
        const bool ascii = std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
        if (!ascii && !utf8) Fail(file, lineNo, "text outside ASCII without #pragma code_page(65001)");
        tokens.push_back({Token::kString, s, file, lineNo});
      } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
        // Names and numbers are both words, such as 0x0409; Number tells them apart when a value
        // is needed.
        std::size_t end = pos;
        while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
        tokens.push_back({Token::kWord, line.substr(pos, end - pos), file, lineNo});
        pos = end;
      } else {
        tokens.push_back({Token::kPunct, std::string(1, c), file, lineNo});
        ++pos;
      }
    }
  }
};

// Goes through the tokens once, with i_ as its only position. It holds references to the Reader's
// tokens and defines, so the Reader must outlive it and must not read further files meanwhile.
class Parser {
 public:
  Parser(const Reader& reader) : t_(reader.tokens), defines_(reader.defines) {}

  std::vector<Table> Tables() {
    std::vector<Table> out;
    int language = 0;
    while (i_ < t_.size()) {
      const Token& word = Next();
      if (word.kind == Token::kWord && word.text == "LANGUAGE") {
        // Holds for all tables that follow until the next such statement, across files. A LANGUAGE
        // inside a STRINGTABLE changes only that table, because StringTable gets the language by
        // value.
        language = LanguageStatement();
      } else if (word.kind == Token::kWord && word.text == "STRINGTABLE") {
        StringTable(out, language, word.file);
      } else {
        Fail(word.file, word.line, "expected LANGUAGE or STRINGTABLE, found " + word.text);
      }
    }
    return out;
  }

 private:
  const Token& Next() {
    // There is no token left whose place could be named, so this message goes without file and
    // line.
    if (i_ >= t_.size()) throw std::runtime_error("unexpected end of the tables");
    return t_[i_++];
  }
  const Token& Peek() const {
    if (i_ >= t_.size()) throw std::runtime_error("unexpected end of the tables");
    return t_[i_];
  }
  int Number(const Token& token) {
    std::string value = token.text;
    // A name may stand for another name, so the lookup is repeated; the limit of 8 steps ends it
    // when names refer to each other. Parentheses are removed only afterwards, so that "(100)"
    // becomes 100.
    for (int depth = 0; defines_.count(value) && depth < 8; ++depth) value = defines_.at(value);
    value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '(' || c == ')' || c == ' '; }),
                value.end());
    try {
      std::size_t used = 0;
      // Base 0 accepts decimal, 0x and octal forms. stoi stops quietly at the first character it
      // cannot use, so the length check refuses "12ab"; that case and an exception both end in
      // Fail below.
      const int n = std::stoi(value, &used, 0);
      if (used == value.size()) return n;
    } catch (const std::exception&) {
    }
    Fail(token.file, token.line, "not a number: " + token.text);
  }
  int LanguageStatement() {
    const int primary = Number(Next());
    const Token& comma = Next();
    if (comma.text != ",") Fail(comma.file, comma.line, "expected , in LANGUAGE");
    const int sub = Number(Next());
    // The primary language takes the low ten bits and the sublanguage those above: 9 and 1 give
    // 0x409.
    return primary | sub << 10;
  }
  void StringTable(std::vector<Table>& out, int language, const std::string& file) {
    // Words between STRINGTABLE and BEGIN are passed over, except that LANGUAGE sets the language
    // of this table.
    while (Peek().kind == Token::kWord && Peek().text != "BEGIN") {
      const Token& option = Next();
      if (option.text == "LANGUAGE") language = LanguageStatement();
    }
    const Token& begin = Next();
    if (begin.text != "BEGIN" && begin.text != "{") Fail(begin.file, begin.line, "expected BEGIN");
    // Blocks of the same language in the same file become one table, so an id repeated across them
    // counts as given twice. The same language in another file makes a second table, which the
    // Checker reports.
    auto table = std::find_if(out.begin(), out.end(), [&](const Table& t) { return t.language == language && t.file == file; });
    if (table == out.end()) table = out.insert(out.end(), Table{language, file, {}});
    for (;;) {
      const Token& id = Next();
      if (id.text == "END" || id.text == "}") return;
      const int number = Number(id);
      if (Peek().text == ",") Next();
      // Strings that follow each other are joined, so a long text may be spread over several
      // lines.
      std::string text;
      if (Peek().kind != Token::kString) Fail(id.file, id.line, "expected a text after " + id.text);
      while (i_ < t_.size() && Peek().kind == Token::kString) text += Next().text;
      // emplace keeps an existing entry and reports that nothing was added, which reveals the
      // repeated id.
      if (!table->texts.emplace(number, text).second) Fail(id.file, id.line, "id given twice: " + id.text);
    }
  }

  const std::vector<Token>& t_;
  const std::map<std::string, std::string>& defines_;
  std::size_t i_ = 0;
};

// ---- Rules ----

std::string Hex(int id) {
  std::ostringstream s;
  s << "0x" << std::hex;
  // The width applies only to the next output, so it is set after the prefix: 1033 becomes 0x0409.
  s.width(4);
  s.fill('0');
  s << id;
  return s.str();
}

// The text in CodePage; false when a character has no place in it.
bool Encode(const std::string& utf8, const std::string& codePage, std::string& out) {
  iconv_t cd = iconv_open(codePage.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv does not know " + codePage);
  std::string in = utf8;
  // Generous on purpose: iconv also fails when the output is too small, and that would look like a
  // character without a place.
  out.assign(in.size() * 2 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  std::size_t srcLeft = in.size(), dstLeft = out.size();
  // A result of -1 stands for a character that cannot be converted and equally for malformed
  // UTF-8; both give false.
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  // dstLeft is the unused room, so what stays is the number of bytes written, which CheckText
  // compares with the limit.
  out.resize(out.size() - dstLeft);
  return ok;
}

// The macro names in braces; a translation may name one more or less often than English.
std::set<std::string> BraceNames(const std::string& s) {
  std::set<std::string> out;
  static const std::regex brace(R"(\{[^{}]*\})");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), brace); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

// Kept in order and with repeats, because printf-style arguments are taken by position: swapping
// %s and %d in a translation has to show. The pattern matches "%%" first, so "100%%d" holds no
// placeholder.
std::vector<std::string> Formats(const std::string& s) {
  std::vector<std::string> out;
  static const std::regex format(R"(%%|%[-+ #0]*[0-9]*(\.[0-9]+)?[sdiuxXc])");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), format); it != std::sregex_iterator(); ++it)
    if (it->str() != "%%") out.push_back(it->str());
  return out;
}

// Positions of the access-key ampersands ("&&" is a drawn ampersand).
std::vector<std::size_t> AccessKeys(const std::string& s) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') continue;
    if (i + 1 < s.size() && s[i + 1] == '&') {
      // Skips the second half of the pair, so "&&&N" has one access key, at position 2.
      ++i;
      continue;
    }
    out.push_back(i);
  }
  return out;
}

// The character at s[i] as a code point, and its length in bytes.
char32_t CodePointAt(const std::string& s, std::size_t i, std::size_t& length) {
  const auto b = static_cast<unsigned char>(s[i]);
  length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // A sequence cut off by the end of the text is taken as a single byte, so nothing is read past
  // the end.
  if (i + length > s.size()) length = 1;
  // The mask keeps the payload bits of the first byte, and each further byte adds six. For C3 A9
  // the length is 2, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives 0xE9.
  char32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return c;
}

// Lower case for the scripts of the access keys (Latin, Greek, Cyrillic).
char32_t Lower(char32_t c) {
  // 0xD7 is the multiplication sign, which lies among the Latin capitals but has no lower case.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) ||
      (c >= 0x410 && c <= 0x42F))
    return c + 0x20;
  // These Cyrillic capitals lie 0x50 before their small letters, unlike the main alphabet: 0x401
  // becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

char32_t AccessKey(const std::string& s) {
  const auto keys = AccessKeys(s);
  // Only the first access key counts. 0 means there is none, also when the ampersand is the last
  // character, and CheckTable leaves such texts out of the comparison.
  if (keys.empty() || keys[0] + 1 >= s.size()) return 0;
  std::size_t length = 0;
  return Lower(CodePointAt(s, keys[0] + 1, length));
}

// A button's name as other texts quote it: without its access key, "(&N)" included.
std::string ButtonName(std::string s) {
  static const std::regex cjkKey(R"(\(&.\))");
  // The whole group has to go before the ampersands do, or "(N)" would remain as part of the name.
  s = std::regex_replace(s, cjkKey, "");
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return Trim(s);
}

std::string Ends(const std::string& s, bool front) {
  const std::string blanks = " \t\r\n";
  // For a text of blanks alone the search gives npos, and min turns that into the whole text; the
  // other end gives the same.
  if (front) return s.substr(0, std::min(s.size(), s.find_first_not_of(blanks)));
  const auto last = s.find_last_not_of(blanks);
  return last == std::string::npos ? s : s.substr(last + 1);
}

// Gathers problems instead of stopping at the first, so one run shows them all. It refers to the
// caller's tables and rules and is used only within one call of CheckFamily.
class Checker {
 public:
  Checker(const std::vector<Table>& tables, const FamilyRules& rules) : tables_(tables), rules_(rules) {}

  std::vector<std::string> Run() {
    const Table* english = nullptr;
    std::map<int, const Table*> byLanguage;
    for (const Table& t : tables_) {
      const Language* language = Find(t.language);
      if (!language) {
        problems_.push_back("table " + Hex(t.language) + " in " + t.file + ": not a language of this family");
        continue;
      }
      if (!byLanguage.emplace(t.language, &t).second)
        problems_.push_back(Name(*language) + ": a second table, in " + t.file);
      if (language == &rules_.languages.front()) english = &t;
    }
    for (const Language& l : rules_.languages)
      if (!byLanguage.count(l.id)) problems_.push_back(Name(l) + ": no table");
    // Without the reference table there is nothing to compare with, so only the problems found so
    // far are returned.
    if (!english) return problems_;
    // Goes in order of language id. Find cannot give null here, since only tables whose language
    // was found are in the map.
    for (const auto& [id, table] : byLanguage) CheckTable(*table, *Find(id), *english);
    return problems_;
  }

 private:
  const Language* Find(int id) const {
    for (const Language& l : rules_.languages)
      if (l.id == id) return &l;
    return nullptr;
  }
  static std::string Name(const Language& l) { return l.name + " (" + Hex(l.id) + ")"; }
  void Problem(const Language& l, int id, const std::string& what) {
    problems_.push_back(Name(l) + ", text " + std::to_string(id) + ": " + what);
  }

  void CheckTable(const Table& t, const Language& l, const Table& english) {
    for (const auto& [id, text] : english.texts)
      if (!t.texts.count(id)) Problem(l, id, "missing");
    for (const auto& [id, text] : t.texts) {
      const auto e = english.texts.find(id);
      if (e == english.texts.end()) {
        Problem(l, id, "not in the English table");
        continue;
      }
      // The English table passes through here too. Comparing it with itself finds nothing, but the
      // tests for empty texts, code page, length and file names still apply to it.
      CheckText(l, id, text, e->second);
      if (&t != &english) CheckQuotedButtons(l, id, text, e->second, t, english);
    }
    for (const auto& group : rules_.accessKeyGroups) {
      std::map<char32_t, int> seen;
      for (int id : group) {
        const auto it = t.texts.find(id);
        if (it == t.texts.end()) continue;
        const char32_t key = AccessKey(it->second);
        if (!key) continue;
        // The first text with a key keeps it, and later ones are reported against that text. Keys
        // are compared in lower case, so "&Next" and "&no" in one group collide.
        if (const auto [other, fresh] = seen.emplace(key, id); !fresh)
          Problem(l, id, "access key of \"" + it->second + "\" is also text " + std::to_string(other->second) + "'s");
      }
    }
  }

  void CheckText(const Language& l, int id, const std::string& text, const std::string& english) {
    if (Trim(text).empty()) Problem(l, id, "empty");
    if (BraceNames(text) != BraceNames(english)) Problem(l, id, "placeholders \"{...}\" differ from English: " + text);
    if (Formats(text) != Formats(english)) Problem(l, id, "placeholders %s/%d differ from English: " + text);
    // Only the number of access keys has to agree; a translation may choose another letter.
    const auto keys = AccessKeys(text).size(), englishKeys = AccessKeys(english).size();
    if (keys != englishKeys)
      Problem(l, id, std::to_string(keys) + " access keys where English has " + std::to_string(englishKeys) + ": " + text);
    if (Ends(text, true) != Ends(english, true) || Ends(text, false) != Ends(english, false))
      Problem(l, id, "blanks or line breaks at its ends differ from English: \"" + text + "\"");
    std::string ansi;
    // The length is measured in bytes of the code page, where one character may take two. It is
    // tested only after a complete conversion, as a failed one leaves just part of the text.
    if (!Encode(text, l.codePage, ansi))
      Problem(l, id, "a character has no place in code page " + l.codePage + ": " + text);
    else if (ansi.size() > rules_.maxBytes)
      Problem(l, id, std::to_string(ansi.size()) + " bytes in code page " + l.codePage + ", more than the " +
                         std::to_string(rules_.maxBytes) + " the loaders read");
    // Besides the characters Windows refuses in file names, this rejects the comma, which Windows
    // allows, because the name stands in a script line. Windows drops a dot or blank at the end of
    // a name, so these are refused as well.
    if (rules_.fileNames.count(id) &&
        (text.find_first_of("\\/:*?\"<>|,") != std::string::npos || Trim(text) != text || (!text.empty() && text.back() == '.')))
      Problem(l, id, "not usable as a file name in a script line: \"" + text + "\"");
  }

  // Where English quotes a button's name, the translation names its own button.
  void CheckQuotedButtons(const Language& l, int id, const std::string& text, const std::string& english,
                          const Table& t, const Table& englishTable) {
    for (int button : rules_.buttonLabels) {
      const auto e = englishTable.texts.find(button);
      const auto own = t.texts.find(button);
      if (e == englishTable.texts.end() || own == t.texts.end()) continue;
      // Applies only if the English text has the button's name in straight quotes: the label
      // "&Yes" is looked for as "Yes" with its quotes. The translation is searched for the bare
      // name, so it may use other quotation marks.
      if (english.find("\"" + ButtonName(e->second) + "\"") == std::string::npos) continue;
      if (text.find(ButtonName(own->second)) == std::string::npos)
        Problem(l, id, "names the button \"" + ButtonName(own->second) + "\" (text " + std::to_string(button) +
                           ") otherwise: " + text);
    }
  }

  const std::vector<Table>& tables_;
  const FamilyRules& rules_;
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<Table> ReadStringTables(const std::string& path) {
  Reader reader;
  reader.ReadFile(path);
  // The Parser refers to data in reader, but the tables it returns hold their own copies and may
  // outlive it.
  return Parser(reader).Tables();
}

std::vector<std::string> CheckFamily(const std::vector<Table>& tables, const FamilyRules& rules) {
  return Checker(tables, rules).Run();
}

}  // namespace rctables
