// The registry helpers against the real registry of a (cloned) Wine prefix; the registry
// API itself is the oracle for what was stored.
#include "foundation/RegLib.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/WinLib.h"

namespace {

using namespace foundation;
using namespace std::string_literals;

const std::string kBase = "Software\\FoundationRegTests";

// Type and bytes exactly as stored, including terminating zeros.
struct RawValue {
  DWORD type;
  std::string data;
};

// Returns nothing when the key or the value is missing; a value that exists with no data gives an
// empty string instead. The view argument adds a flag such as KEY_WOW64_64KEY to choose a registry
// view.
std::optional<RawValue> GetRaw(HKEY root, const std::string& path, const std::string& name,
                               REGSAM view = 0) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return {};
  DWORD type = 0, size = 0;
  std::optional<RawValue> result;
  // The first query has no buffer and only fetches the size; the second reads the bytes into a
  // string of that size.
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::string data(size, '\0');
    RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                     &size);
    result = RawValue{type, data.substr(0, size)};
  }
  RegCloseKey(key);
  return result;
}

// Creates the key and its missing parents, then stores the bytes as given. No terminating zero is
// added, so callers spell it out, and they can also store malformed data. A failed ASSERT here
// ends only this helper, not the calling test.
void SetRaw(HKEY root, const std::string& path, const std::string& name, DWORD type,
            const std::string& data) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type,
                           reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

bool KeyExists(HKEY root, const std::string& path, REGSAM view = 0) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The four bytes in memory order, which is how REG_DWORD data is stored: 1 becomes 01 00 00 00.
std::string Dword(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Gives each test a key named after itself, so that tests do not see each other's values. Nothing
// removes the key afterwards, so tests that begin with a missing key need a fresh registry.
class RegLibTest : public testing::Test {
 protected:
  void SetUp() override {
    path = kBase + "\\" + testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string path;
};

TEST_F(RegLibTest, ReadOfMissingKeyCreatesItOnlyWhenAsked) {
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, path, "v", "dflt"), "dflt");
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, path));
  EXPECT_EQ(ReadRegInteger(HKEY_CURRENT_USER, path, "v", 42), 42);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, path));
  // With these last two arguments the read creates the missing key but still returns the default,
  // since the value is absent.
  EXPECT_EQ(ReadRegStringEx(HKEY_CURRENT_USER, path, "v", "dflt", true, false), "dflt");
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, path));
  // The parent exists by now, so null is due to the last part of the path alone.
  EXPECT_EQ(OpenRegKey(HKEY_CURRENT_USER, path + "\\missing", false, true), nullptr);
}

TEST_F(RegLibTest, ReadsOnlyMatchingTypes) {
  // The s suffix makes a std::string that keeps the zeros written in the literal; a plain literal
  // would be cut at the first one.
  SetRaw(HKEY_CURRENT_USER, path, "sz", REG_SZ, "text\0"s);
  SetRaw(HKEY_CURRENT_USER, path, "expand", REG_EXPAND_SZ, "%WINDIR%\\x\0"s);
  SetRaw(HKEY_CURRENT_USER, path, "empty", REG_SZ, "");
  SetRaw(HKEY_CURRENT_USER, path, "dword", REG_DWORD, Dword(0xFFFFFFFE));
  SetRaw(HKEY_CURRENT_USER, path, "short", REG_BINARY, "ab");
  SetRaw(HKEY_CURRENT_USER, path, "bin4", REG_BINARY, "abcd");
  SetRaw(HKEY_CURRENT_USER, path, "multi", REG_MULTI_SZ, "a\0b\0\0"s);
  SetRaw(HKEY_CURRENT_USER, path, "", REG_SZ, "default value\0"s);
  // The defaults "D" and -7 show which reads were refused. Strings come only from REG_SZ and
  // REG_EXPAND_SZ, the latter without expanding %WINDIR%, and a string value with no data reads as
  // empty rather than as the default. Integers need REG_DWORD: "bin4" has four bytes but the wrong
  // type. 0xFFFFFFFE is read as signed, giving -2.
  struct { const char* name; const char* text; int number; } cases[] = {
      {"sz", "text", -7},         {"expand", "%WINDIR%\\x", -7}, {"empty", "", -7},
      {"dword", "D", -2},         {"short", "D", -7},            {"bin4", "D", -7},
      {"multi", "D", -7},         {"", "default value", -7},     {"absent", "D", -7}};
  for (const auto& c : cases) {
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, path, c.name, "D"), c.text) << c.name;
    EXPECT_EQ(ReadRegInteger(HKEY_CURRENT_USER, path, c.name, -7), c.number) << c.name;
  }
}

TEST_F(RegLibTest, LeadingBackslashOpensSameKey) {
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, "\\" + path, "v", "one"));
  // Read back without the backslash, to show that both spellings reach one key.
  EXPECT_EQ(GetRaw(HKEY_CURRENT_USER, path, "v")->data, "one\0"s);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, "\\" + path, "v", ""), "one");
  EXPECT_TRUE(DeleteRegValue(HKEY_CURRENT_USER, "\\" + path, "v"));
}

TEST_F(RegLibTest, WritesStringsAndIntegers) {
  // Neither "new" nor "deep" exists yet, so the write has to create both levels. The byte E9 lies
  // outside ASCII and must be stored unchanged.
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, path + "\\new\\deep", "s", "v\xe9"));
  auto s = GetRaw(HKEY_CURRENT_USER, path + "\\new\\deep", "s");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->type, DWORD(REG_SZ));
  EXPECT_EQ(s->data, "v\xe9\0"s);  // the terminating zero is stored
  // An empty name means the key's default value. Even an empty string is stored with its zero, as
  // one byte.
  ASSERT_TRUE(WriteRegString(HKEY_CURRENT_USER, path, "", ""));
  EXPECT_EQ(GetRaw(HKEY_CURRENT_USER, path, "")->data, "\0"s);
  ASSERT_TRUE(WriteRegInteger(HKEY_CURRENT_USER, path, "i", -1));
  auto i = GetRaw(HKEY_CURRENT_USER, path, "i");
  EXPECT_EQ(i->type, DWORD(REG_DWORD));
  EXPECT_EQ(i->data, Dword(0xFFFFFFFF));
  EXPECT_EQ(ReadRegInteger(HKEY_CURRENT_USER, path, "i", 0), -1);
  ASSERT_TRUE(WriteRegInteger(HKEY_CURRENT_USER, path, "i", 5));  // replaces
  EXPECT_EQ(ReadRegInteger(HKEY_CURRENT_USER, path, "i", 0), 5);
  SetRaw(HKEY_CURRENT_USER, path, "was_sz", REG_SZ, "x\0"s);
  ASSERT_TRUE(WriteRegInteger(HKEY_CURRENT_USER, path, "was_sz", 9));  // type changes too
  EXPECT_EQ(GetRaw(HKEY_CURRENT_USER, path, "was_sz")->type, DWORD(REG_DWORD));
}

TEST_F(RegLibTest, DeletesValues) {
  EXPECT_FALSE(DeleteRegValue(HKEY_CURRENT_USER, path, "v"));  // no key
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, path));            // and none made
  // This also creates the key, so the refusals below are due to the missing value and not to a
  // missing key.
  SetRaw(HKEY_CURRENT_USER, path, "v", REG_SZ, "x\0"s);
  EXPECT_FALSE(DeleteRegValue(HKEY_CURRENT_USER, path, "w"));
  EXPECT_TRUE(DeleteRegValue(HKEY_CURRENT_USER, path, "v"));
  EXPECT_FALSE(GetRaw(HKEY_CURRENT_USER, path, "v"));
  EXPECT_FALSE(DeleteRegValue(HKEY_CURRENT_USER, path, "v"));
}

// Multi-string values: one row per update, applied in order to the same value.
struct MultiStep {
  const char* item;
  // True takes the item out, false appends it.
  bool remove;
  // The expected return value. It does not say whether the data changed: removing an absent item
  // gives true, adding a present one gives false.
  bool result;
  std::string after;  // raw bytes afterwards; "-" for "no value"
};

// Runs the rows against the value "m" of the given key. Each row starts from what the row before
// it left, so rows cannot be reordered or dropped without adjusting those after them. The result
// is read through the registry API, which keeps errors of the helpers from hiding each other.
void RunSteps(const std::string& path, std::initializer_list<MultiStep> steps) {
  int n = 0;
  for (const MultiStep& s : steps) {
    ++n;
    EXPECT_EQ(UpdateRegMultiSz(HKEY_CURRENT_USER, path, "m", s.item, s.remove), s.result)
        << "step " << n;
    auto raw = GetRaw(HKEY_CURRENT_USER, path, "m");
    if (s.after == "-") {
      EXPECT_FALSE(raw) << "step " << n;
    } else {
      // Ends the remaining rows when the value is missing, since the checks below read through the
      // optional.
      ASSERT_TRUE(raw) << "step " << n;
      EXPECT_EQ(raw->type, DWORD(REG_MULTI_SZ)) << "step " << n;
      EXPECT_EQ(raw->data, s.after) << "step " << n;
    }
  }
}

TEST_F(RegLibTest, MultiStringAddAndRemove) {
  // The first row relies on "m" not existing yet. New items go behind the existing strings and
  // before the final zero: adding b to the five bytes of a and A gives seven bytes.
  RunSteps(path, {
      {"b", true, true, "-"},                        // absent item, absent value: unchanged
      {"a", false, true, "a\0\0"s},                  // new value
      {"a", false, false, "a\0\0"s},                 // present already
      {"A", false, true, "a\0A\0\0"s},               // case-sensitive
      {"b", false, true, "a\0A\0b\0\0"s},
      {"z", true, true, "a\0A\0b\0\0"s},             // not present: true, unchanged
      {"A", true, true, "a\0b\0\0"s},
      {"b", true, true, "a\0\0"s},
      {"a", true, true, "-"},                        // the last string: value deleted
  });
  // The add and remove calls must act like the update with false and true, down to deleting the
  // value with its last string.
  EXPECT_TRUE(AddRegMultiSzItem(HKEY_CURRENT_USER, path, "m", "x"));
  EXPECT_TRUE(RemoveRegMultiSzItem(HKEY_CURRENT_USER, path, "m", "x"));
  EXPECT_FALSE(GetRaw(HKEY_CURRENT_USER, path, "m"));
}

TEST_F(RegLibTest, MultiStringRemovesLastOccurrenceOnly) {
  SetRaw(HKEY_CURRENT_USER, path, "m", REG_MULTI_SZ, "x\0y\0x\0z\0\0"s);
  // The first removal takes the x between y and z and leaves the leading one, which the second
  // removal then takes.
  RunSteps(path, {{"x", true, true, "x\0y\0z\0\0"s}, {"x", true, true, "y\0z\0\0"s}});
}

// A writer that left an empty string inside the value does not cost the strings behind it.
TEST_F(RegLibTest, MultiStringKeepsStringsBehindAnEmptyOne) {
  SetRaw(HKEY_CURRENT_USER, path, "m", REG_MULTI_SZ, "a\0\0b\0\0"s);
  // Adding rewrites the whole value, and the empty string is dropped on the way.
  RunSteps(path, {{"c", false, true, "a\0b\0c\0\0"s}});
  // Stored again because the step above left a value without the empty string.
  SetRaw(HKEY_CURRENT_USER, path, "m", REG_MULTI_SZ, "a\0\0b\0\0"s);
  // A refused add leaves the bytes as they were, even the empty string; only the removal after it
  // rewrites them.
  RunSteps(path, {{"b", false, false, "a\0\0b\0\0"s},  // present behind the empty string
                  {"a", true, true, "b\0\0"s}});
}

TEST_F(RegLibTest, MultiStringRefusesEmptyItem) {
  SetRaw(HKEY_CURRENT_USER, path, "m", REG_MULTI_SZ, "a\0\0"s);
  // An empty string inside a multi-string looks like its end, so it is neither added nor removed.
  // The results still differ: false for adding, true for removing.
  RunSteps(path, {{"", false, false, "a\0\0"s}, {"", true, true, "a\0\0"s}});
}

std::string MultiOfSize(std::size_t size) {  // one string, its zero and the final zero
  // The size must be at least 2, as the subtraction is unsigned. 1000 gives 998 letters and two
  // zeros.
  return std::string(size - 2, 'q') + "\0\0"s;
}

TEST_F(RegLibTest, MultiStringSizeLimits) {
  const std::string full = MultiOfSize(1000);
  SetRaw(HKEY_CURRENT_USER, path, "m", REG_MULTI_SZ, full);
  const std::string i30(30, 'k'), i24(24, 'k');
  // The new item replaces the final zero, hence the first 999 bytes, then the item and two zeros.
  // With 24 letters that makes 999 + 24 + 2 = 1025 bytes, which is accepted; 30 letters would make
  // 1031. The length of the item counts for a removal as well, which is why the second row gives
  // false and not the true of an absent item.
  RunSteps(path, {{i30.c_str(), false, false, full},
                  {i30.c_str(), true, false, full},  // the limit applies to removing too
                  {i24.c_str(), false, true, full.substr(0, 999) + i24 + "\0\0"s}});
  EXPECT_EQ(GetRaw(HKEY_CURRENT_USER, path, "m")->data.size(), 1025u);

  // The same bound holds for a value that does not exist yet: 1023 letters and two zeros make 1025
  // bytes and are stored, one letter more is refused and creates no value.
  const std::string i1023(1023, 'n'), i1024(1024, 'n');
  EXPECT_FALSE(AddRegMultiSzItem(HKEY_CURRENT_USER, path, "first", i1024));
  EXPECT_FALSE(GetRaw(HKEY_CURRENT_USER, path, "first"));
  EXPECT_TRUE(AddRegMultiSzItem(HKEY_CURRENT_USER, path, "first", i1023));
  EXPECT_EQ(GetRaw(HKEY_CURRENT_USER, path, "first")->data, i1023 + "\0\0"s);
}

TEST_F(RegLibTest, MultiStringUpdateOfStringOrIntegerRaises) {
  SetRaw(HKEY_CURRENT_USER, path, "sz", REG_SZ, "a\0"s);
  SetRaw(HKEY_CURRENT_USER, path, "ex", REG_EXPAND_SZ, "a\0"s);
  SetRaw(HKEY_CURRENT_USER, path, "dw", REG_DWORD, Dword(1));
  for (const char* name : {"sz", "ex", "dw"}) {
    try {
      UpdateRegMultiSz(HKEY_CURRENT_USER, path, name, "x", false);
      // Reached only when the update returns normally.
      ADD_FAILURE() << name << " did not raise";
    } catch (const foundation::ERegistryException& e) {
      EXPECT_EQ(e.Message(), "Invalid data type for '"s + name + "'");
    }
  }
  // The refused update must not have turned the string into a multi-string.
  EXPECT_EQ(GetRaw(HKEY_CURRENT_USER, path, "sz")->type, DWORD(REG_SZ));
  // Binary data is taken as strings.
  SetRaw(HKEY_CURRENT_USER, path, "bin", REG_BINARY, "p\0\0"s);
  EXPECT_TRUE(AddRegMultiSzItem(HKEY_CURRENT_USER, path, "bin", "r"));
  EXPECT_EQ(GetRaw(HKEY_CURRENT_USER, path, "bin")->data, "p\0r\0\0"s);
}

TEST_F(RegLibTest, DeletesKeyTrees) {
  // Windows' own RegDeleteKey refuses a key that has subkeys, so this nesting shows that the
  // helper removes whole trees. The sibling "keep" shows that it stops at the key named.
  SetRaw(HKEY_CURRENT_USER, path + "\\a\\b\\c", "v", REG_SZ, "x\0"s);
  SetRaw(HKEY_CURRENT_USER, path + "\\a\\b2", "v", REG_SZ, "x\0"s);
  SetRaw(HKEY_CURRENT_USER, path + "\\a", "v", REG_DWORD, Dword(1));
  SetRaw(HKEY_CURRENT_USER, path + "\\keep", "v", REG_DWORD, Dword(1));
  EXPECT_TRUE(DeleteRegKey(HKEY_CURRENT_USER, path + "\\a"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, path + "\\a"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, path + "\\keep"));
  // A key that is already gone gives false.
  EXPECT_FALSE(DeleteRegKey(HKEY_CURRENT_USER, path + "\\a"));
  EXPECT_TRUE(DeleteRegKey(HKEY_CURRENT_USER, "\\" + path));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, path));
}

TEST_F(RegLibTest, DeleteKeyRefusesTheRoot) {
  SetRaw(HKEY_CURRENT_USER, path, "v", REG_SZ, "x\0"s);
  // An empty path, or one of backslashes only, would name the root itself, and deleting that would
  // take the user's whole tree. The two checks at the end make sure that nothing below it was
  // lost.
  EXPECT_FALSE(DeleteRegKey(HKEY_CURRENT_USER, ""));
  EXPECT_FALSE(DeleteRegKey(HKEY_CURRENT_USER, "\\"));
  EXPECT_FALSE(DeleteRegKey(HKEY_CURRENT_USER, "\\\\"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, path));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software"));
}

// A 32-bit program under WOW64 writes HKLM\Software into the 32-bit view (Wow6432Node).
TEST_F(RegLibTest, LocalMachineSoftwareSeenThrough32BitView) {
  // A fixed key under HKLM instead of the fixture's path, since only some trees have separate
  // 32-bit and 64-bit views.
  const std::string key = "Software\\FoundationRegTests\\View";
  ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, key, "v", "32"));
  EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, key, "v", ""), "32");
  EXPECT_TRUE(GetRaw(HKEY_LOCAL_MACHINE, key, "v", KEY_WOW64_32KEY));
  // Under WOW64 the 64-bit view must not show the value under the plain path but under
  // Wow6432Node, where the 32-bit view is kept. Without WOW64 there is one view and that node must
  // not appear.
  if (IsWow64()) {
    EXPECT_FALSE(GetRaw(HKEY_LOCAL_MACHINE, key, "v", KEY_WOW64_64KEY));
    EXPECT_TRUE(GetRaw(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\FoundationRegTests\\View", "v",
                       KEY_WOW64_64KEY));
  } else {
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\FoundationRegTests"));
  }
  // Deletes the parent, which takes "View" with it and leaves HKLM as it was.
  EXPECT_TRUE(DeleteRegKey(HKEY_LOCAL_MACHINE, "Software\\FoundationRegTests"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY));
}

}  // namespace
