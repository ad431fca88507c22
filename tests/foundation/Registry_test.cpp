// The registry key object against the registry of a cloned Wine prefix.
#include "foundation/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using foundation::ERegistryException;
using foundation::TRegistry;
using namespace std::string_literals;

const std::string kKey = "Software\\RegistryObjectTests";

// Turns a raise into text that can be compared. The fixed text for a normal return makes a missing
// raise show up as a plain mismatch; exceptions of other types pass through to the test framework.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ERegistryException& e) {
    return e.Message();
  }
  return "no exception";
}

TEST(Registry, ReadsRaiseOnOtherTypes) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("s", "text");
  reg.WriteInteger("i", 7);
  const std::string multi = "a\0b\0\0"s;
  // Five bytes: a and b with a zero each, and the final zero.
  reg.WriteData("m", REG_MULTI_SZ, std::as_bytes(std::span(multi.data(), multi.size())));
  EXPECT_EQ(reg.ReadString("s"), "text");
  EXPECT_EQ(reg.ReadInteger("i"), 7);
  EXPECT_EQ(MessageOf([&] { reg.ReadInteger("s"); }), "Invalid data type for 's'");
  EXPECT_EQ(MessageOf([&] { reg.ReadString("i"); }), "Invalid data type for 'i'");
  EXPECT_EQ(MessageOf([&] { reg.ReadString("m"); }), "Invalid data type for 'm'");
  // An absent value raises the same message as one of the wrong type.
  EXPECT_EQ(MessageOf([&] { reg.ReadString("absent"); }), "Invalid data type for 'absent'");
  std::vector<std::byte> buffer(16);
  EXPECT_EQ(reg.ReadBinaryData("m", buffer), 5);
  EXPECT_EQ(MessageOf([&] { reg.ReadBinaryData("s", buffer); }), "Invalid data type for 's'");
  EXPECT_EQ(MessageOf([&] { reg.ReadBinaryData("i", buffer); }), "Invalid data type for 'i'");
  std::vector<std::byte> small(4);  // never written past its end
  // Five bytes do not fit into four, and this too is reported as a wrong type instead of a partial
  // read.
  EXPECT_EQ(MessageOf([&] { reg.ReadBinaryData("m", small); }), "Invalid data type for 'm'");
  // The size counts the terminating zero: four letters and one more byte.
  EXPECT_EQ(reg.GetDataSize("s"), 5);
  EXPECT_EQ(reg.GetDataSize("absent"), -1);
  EXPECT_TRUE(reg.DeleteKey(kKey));
}

TEST(Registry, FailedOpenKeepsCurrentKey) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  HKEY current = reg.CurrentKey();
  EXPECT_FALSE(reg.OpenKey(kKey + "\\missing", false));
  EXPECT_EQ(reg.CurrentKey(), current);
  // Writing through the object shows that the kept key is still usable, not just that the handle
  // has the same value.
  reg.WriteInteger("still", 1);
  EXPECT_TRUE(reg.ValueExists("still"));
  reg.CloseKey();
  EXPECT_EQ(reg.CurrentKey(), nullptr);
  EXPECT_EQ(MessageOf([&] { reg.WriteInteger("x", 1); }), "Failed to set data for 'x'");
  EXPECT_TRUE(reg.DeleteKey("\\" + kKey));
}

TEST(Registry, ReadAccessCannotWrite) {
  {
    // The block ends the writer before the reader starts. The key has to exist by then, as the
    // reader opens it without creating it.
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey(kKey, true));
  }
  TRegistry reader(KEY_READ);
  ASSERT_TRUE(reader.OpenKey(kKey, false));
  EXPECT_EQ(MessageOf([&] { reader.WriteString("x", "y"); }), "Failed to set data for 'x'");
  // Deleting reports failure by its result, while writing raises.
  EXPECT_FALSE(reader.DeleteValue("x"));
  TRegistry cleanup;
  EXPECT_TRUE(cleanup.DeleteKey(kKey));
}

TEST(Registry, RootChoosesTheTree) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteInteger("machine", 1);
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_EQ(reg.CurrentKey(), nullptr);  // changing the root closes the key
  // The key was made under HKEY_LOCAL_MACHINE only, so it is missing under the other root.
  EXPECT_FALSE(reg.OpenKey(kKey, false));
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(reg.DeleteKey(kKey));
  // An empty name would mean the root itself.
  EXPECT_FALSE(reg.DeleteKey(""));
}

TEST(Registry, KeyNamesOfTheCurrentKey) {
  TRegistry reg;
  EXPECT_TRUE(reg.GetKeyNames().empty());  // no key open
  ASSERT_TRUE(reg.OpenKey(kKey + "\\a b", true));
  ASSERT_TRUE(reg.OpenKey(kKey + "\\c\\deeper", true));
  // Paths start at the root even while another key is open: this succeeds although the current key
  // is "c\\deeper".
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  reg.WriteString("value", "not a key");
  std::vector<std::string> names = reg.GetKeyNames();
  // The order in which the registry lists keys is not relied on.
  std::sort(names.begin(), names.end());
  // Only direct subkeys count, so neither "deeper" nor the value appears.
  EXPECT_EQ(names, (std::vector<std::string>{"a b", "c"}));
  EXPECT_TRUE(reg.DeleteKey(kKey));
}

}  // namespace
