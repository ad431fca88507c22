/*
 * Checks how script lines are parsed, without running a command or touching the system.
 * InterpretScriptLine turns a line into a TScriptAction holding the raw line and a variant whose
 * alternative tells the command kind. Run and shortcut actions carry their arguments as one text,
 * which RunItems and ShortcutItems split in a second stage; the second test feeds those two
 * directly. The cases share no state, so their order does not matter.
 */
#include "engine/commands/CommandActions.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ScriptText.h"

namespace {

using namespace engine;

// Each command's line becomes its typed action once: the copy line's items and the folder line's
// folder and flag unexpanded, the others' argument text whole for their items to be taken after
// expansion; ERR and unknown lines, and skipped ones, do nothing.
TEST(CommandActions, EachLineIsInterpretedIntoItsCommandsAction) {
  // The lower-case prefix still selects the copy command. The first blank ends the source, further
  // blanks before the destination and the trailing blank and tab are dropped, and the blank inside
  // "a b.dll" stays.
  const TScriptAction copy = InterpretScriptLine("cpy:a.dll  {InstallDir}\\a b.dll \t");
  EXPECT_EQ(copy.Line, "cpy:a.dll  {InstallDir}\\a b.dll \t");
  // std::get throws when the variant holds another alternative, so the kind is asserted before the
  // items are read.
  ASSERT_TRUE(std::holds_alternative<TCopyAction>(copy.Action));
  EXPECT_FALSE(std::get<TCopyAction>(copy.Action).Shared);
  EXPECT_EQ(std::get<TCopyAction>(copy.Action).Source, "a.dll");
  EXPECT_EQ(std::get<TCopyAction>(copy.Action).Dest, "{InstallDir}\\a b.dll");
  EXPECT_TRUE(std::get<TCopyAction>(InterpretScriptLine("DLL:s.dll {System}\\s.dll").Action).Shared);

  struct Case {
    const char* Line;
    TRegistryOp Op;
  };
  for (const Case& c : {Case{"REG:HKEY_CURRENT_USER\\K,V,1,x", TRegistryOp::Write},
                        Case{"XRK:HKEY_CURRENT_USER\\K,V,1,x", TRegistryOp::DeleteKey}}) {
    const TScriptAction action = InterpretScriptLine(c.Line);
    ASSERT_TRUE(std::holds_alternative<TRegistryAction>(action.Action)) << c.Line;
    EXPECT_EQ(std::get<TRegistryAction>(action.Action).Op, c.Op) << c.Line;
    EXPECT_EQ(std::get<TRegistryAction>(action.Action).Text, "HKEY_CURRENT_USER\\K,V,1,x") << c.Line;
  }
  // No line selects the value deletion, whose name the run entry takes; its entry still reads one.
  const TCommandAction value = kScriptCommands[scXRV].Interpret("HKEY_CURRENT_USER\\K,V");
  // Interpret is called on the table entry itself, so its argument is the text without a command
  // prefix.
  ASSERT_TRUE(std::holds_alternative<TRegistryAction>(value));
  EXPECT_EQ(std::get<TRegistryAction>(value).Op, TRegistryOp::DeleteValue);
  EXPECT_TRUE(std::holds_alternative<TRunAction>(InterpretScriptLine("XRN:p.exe,0").Action));
  EXPECT_EQ(std::get<TRunAction>(InterpretScriptLine("RUN:\"a b.exe\" /x,5,1").Action).Text,
            "\"a b.exe\" /x,5,1");
  EXPECT_TRUE(std::holds_alternative<TServiceAction>(InterpretScriptLine("SVC:s,d,16,3,1,p,,0").Action));
  EXPECT_EQ(std::get<TStatusAction>(InterpretScriptLine("STS:{Foo}").Action).Text, "{Foo}");
  const TFolderAction folder =
      std::get<TFolderAction>(InterpretScriptLine("DIR:{InstallDir}\\Help,F,F").Action);
  EXPECT_EQ(folder.Folder, "{InstallDir}\\Help");
  // The flag is the second item alone: the third, another "F", is not joined to it as "F,F".
  EXPECT_EQ(folder.Flag, "F");
  EXPECT_EQ(std::get<TShortcutAction>(InterpretScriptLine("SCT:a,b,c").Action).Text, "a,b,c");
  for (const char* nothing : {"ERR:x", "XYZ:a", "ab", "()CPY:a b"})
    EXPECT_TRUE(std::holds_alternative<TNoAction>(InterpretScriptLine(nothing).Action)) << nothing;
  // An upgrade line's action is read once as well; it runs only in upgrade mode.
  const TScriptAction upgrade = InterpretScriptLine("(4.*:1)CPY:a b");
  EXPECT_TRUE(std::holds_alternative<TCopyAction>(upgrade.Action));
  EXPECT_TRUE(upgrade.Runs(true));
  EXPECT_FALSE(upgrade.Runs(false));
  // Upgrade mode runs the prefixed line above but not this plain one.
  EXPECT_FALSE(InterpretScriptLine("CPY:a b").Runs(true));
}

TEST(CommandActions, RunAndShortcutItemsAreTakenFromTheExpandedText) {
  struct RunCase {
    const char* Text;
    const char* CmdLine;
    int Seconds;
    int Show;
  };
  // A missing or non-numeric item falls back to its default, 10 seconds and show 0, so "p.exe,x,y"
  // gives the same items as "p.exe". An explicit 0 or -1 is kept. Quotes and arguments remain part
  // of the command line.
  for (const RunCase& c : {RunCase{"p.exe", "p.exe", 10, 0}, RunCase{"p.exe,0", "p.exe", 0, 0},
                           RunCase{"p.exe,-1,1", "p.exe", -1, 1}, RunCase{"p.exe,x,y", "p.exe", 10, 0},
                           RunCase{"\"C:\\a b\\p.exe\" /s,3", "\"C:\\a b\\p.exe\" /s", 3, 0}}) {
    const TRunItems items = RunItems(c.Text);
    EXPECT_EQ(items.CmdLine, c.CmdLine) << c.Text;
    EXPECT_EQ(items.Seconds, c.Seconds) << c.Text;
    EXPECT_EQ(items.ShowWindow, c.Show) << c.Text;
  }
  const TShortcutItems link = ShortcutItems("C:\\Menu,Help 1.2,C:\\A\\t.exe,/x,C:\\A\\B,C:\\A\\i.dll,3");
  EXPECT_EQ(link.Folder, "C:\\Menu");
  EXPECT_EQ(link.Name, "Help 1.2");
  EXPECT_EQ(link.Target, "C:\\A\\t.exe");
  EXPECT_EQ(link.Args, "/x");
  EXPECT_EQ(link.WorkSource, "C:\\A\\B");
  EXPECT_EQ(link.IconFile, "C:\\A\\i.dll");
  EXPECT_EQ(link.IconIndex, 3);
  // The name's text from its last dot gives way to ".lnk", so "Help 1.2" becomes "Help 1.lnk".
  EXPECT_EQ(link.LinkPath(), "C:\\Menu\\Help 1.lnk");
  // Empty items keep their places, so "x" is still the seventh item, the icon index, and reads as
  // 0 because it is no number.
  EXPECT_EQ(ShortcutItems("C:\\Menu,L,t,,,,x").IconIndex, 0);
}

}  // namespace
