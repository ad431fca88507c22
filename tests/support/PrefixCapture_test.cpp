// The capture of a prefix's state and the event and call killers, in a private clone of the
// prefix: a change shows as exactly that change in both registry views and on drive C, and the
// killers end a process at each kind of event.
#include "tests/support/PrefixCapture.h"

#include <gtest/gtest.h>

#include "tests/support/CallKiller.h"
#include "tests/support/EventKiller.h"
#include "tests/support/ProgramRun.h"

namespace {

using namespace prefixstate;

std::string Here() {
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path);
  return dir.substr(0, dir.rfind('\\'));
}

void WriteFileText(const std::string& path, const std::string& text) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

void SetValue(HKEY root, const char* key, REGSAM view, const char* name, const char* text) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(strlen(text) + 1));
  RegCloseKey(k);
}

// Starts the event source; its exit code once it ended (within 10 s), 1000 when it did not.
DWORD RunSource(const std::string& args, TEventKiller& killer) {
  std::string cmd(1, '"');
  cmd.append(Here()).append("\\event_source.exe\" ").append(args);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 1001;
  killer.Target(pi.hProcess);
  DWORD code = 1000;
  if (WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  else
    TerminateProcess(pi.hProcess, 1000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(PrefixCapture, ShowsExactlyTheChangesMadeInBothRegistryViewsAndOnDriveC) {
  const DWORD start = GetTickCount();
  const TState before = CapturePrefixState();
  const DWORD first = GetTickCount() - start;
  ASSERT_EQ(before.count("capture"), 0u) << before.at("capture");
  ASSERT_GT(Matching(before, "reg HKLM\\Software\\Wow6432Node\\*").size(), 100u);
  ASSERT_GT(Matching(before, "reg HKU\\S-1-5-21-*").size(), 10u);
  ASSERT_GT(Matching(before, "file C:\\windows\\system32\\*.dll").size(), 100u);
  const DWORD again = GetTickCount();
  EXPECT_EQ(Describe(Changes(before, CapturePrefixState(), VolatileEntries())), Describe({}));
  std::printf("capture: first %lu ms, again %lu ms, %u entries\n", first, GetTickCount() - again,
              static_cast<unsigned>(before.size()));

  CreateDirectoryA("C:\\capture-test", nullptr);
  WriteFileText("C:\\capture-test\\a.txt", "abc");
  SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\CaptureTest", 0, "View", "32");
  SetValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\CaptureTest", KEY_WOW64_64KEY, "View", "64");
  SetValue(HKEY_CURRENT_USER, "Software\\CaptureTest", 0, "User", "yes");
  const TState changed = Changes(before, CapturePrefixState(), VolatileEntries());
  const std::string hash =
      changed.count("file C:\\capture-test\\a.txt") ? changed.at("file C:\\capture-test\\a.txt") : "";
  const std::vector<std::string> expected = {
      "dir C:\\capture-test",
      "file C:\\capture-test\\a.txt",
      "reg HKLM\\Software\\CaptureTest",
      "reg HKLM\\Software\\CaptureTest : \"View\"",
      "reg HKLM\\Software\\Wow6432Node\\CaptureTest",
      "reg HKLM\\Software\\Wow6432Node\\CaptureTest : \"View\"",
  };
  std::vector<std::string> names;
  for (const auto& [entry, change] : changed)
    if (entry.rfind("reg HKU\\", 0) != 0) names.push_back(entry);
  EXPECT_EQ(names, expected) << Describe(changed);
  EXPECT_EQ(changed.at("reg HKLM\\Software\\Wow6432Node\\CaptureTest : \"View\""), "(none) => \"32\"");
  EXPECT_EQ(changed.at("reg HKLM\\Software\\CaptureTest : \"View\""), "(none) => \"64\"");
  EXPECT_EQ(Matching(changed, "reg HKU\\S-1-5-21-*\\Software\\CaptureTest : \"User\"").size(), 1u);
  EXPECT_EQ(hash.rfind("(none) => 3 ", 0), 0u) << hash;

  // The same size with other bytes is another file; the same bytes again are the same state.
  const TState withFile = CapturePrefixState();
  WriteFileText("C:\\capture-test\\a.txt", "abd");
  const TState other = Changes(withFile, CapturePrefixState(), VolatileEntries());
  ASSERT_EQ(other.size(), 1u) << Describe(other);
  EXPECT_EQ(other.begin()->first, "file C:\\capture-test\\a.txt");
  WriteFileText("C:\\capture-test\\a.txt", "abc");
  EXPECT_TRUE(Changes(withFile, CapturePrefixState(), VolatileEntries()).empty());
}

TEST(PrefixCapture, KillerEndsTheProcessAtEachKindOfEvent) {
  CreateDirectoryA("C:\\killer-test", nullptr);
  CreateDirectoryA("C:\\killer-test\\sub", nullptr);
  {
    TEventKiller killer(TKillEvent::Appears("C:\\killer-test", "new~*"));
    EXPECT_EQ(RunSource("30000 create C:\\killer-test\\new~0123", killer), 99u);
    EXPECT_TRUE(killer.Killed());
    EXPECT_EQ(killer.Seen(), "added new~0123");
  }
  {
    // A file moved in from another folder appears there.
    TEventKiller killer(TKillEvent::Appears("C:\\killer-test\\sub", "placed.txt"));
    EXPECT_EQ(RunSource("30000 move C:\\killer-test\\new~0123 C:\\killer-test\\sub\\placed.txt", killer),
              99u);
    EXPECT_TRUE(killer.Killed()) << killer.Seen();
  }
  {
    TEventKiller killer(TKillEvent::Leaves("C:\\killer-test\\sub", "placed.txt"));
    EXPECT_EQ(RunSource("30000 move C:\\killer-test\\sub\\placed.txt C:\\killer-test\\gone.txt", killer),
              99u);
    EXPECT_EQ(killer.Seen(), "removed placed.txt");
  }
  {
    // A value in a key that does not exist yet, watched from an existing key above it.
    TEventKiller killer(
        TKillEvent::Written(HKEY_CURRENT_USER, "Software", "Software\\KillerTest\\Deep", "000003", "line 3"));
    EXPECT_EQ(RunSource("0 value Software\\KillerTest\\Deep 000002 other", killer), 0u);
    EXPECT_FALSE(killer.Fired());
    EXPECT_EQ(RunSource("30000 value Software\\KillerTest\\Deep 000003 \"line 3\"", killer), 99u);
    EXPECT_EQ(killer.Seen(), "Software\\KillerTest\\Deep : 000003 = line 3");
  }
  {
    // An event that never comes leaves the process alone.
    TEventKiller killer(TKillEvent::Appears("C:\\killer-test", "never*"));
    EXPECT_FALSE(killer.Fired());
  }
}

// The call killer ends the process as the call of its event returns: the file is made or moved,
// the value written, and the process ends with the killer's code long before its own end.
TEST(PrefixCapture, CallKillerEndsTheProcessAsTheCallReturns) {
  CreateDirectoryA("C:\\call-test", nullptr);
  const struct {
    TCallEvent Event;
    std::string Args, Seen;
  } cases[] = {
      {TCallEvent::Created("made~*"), "30000 create C:\\call-test\\made~1", "C:\\call-test\\made~1 made"},
      {TCallEvent::Moved("MADE~*"), "30000 move C:\\call-test\\made~1 C:\\call-test\\moved.txt",
       "C:\\call-test\\made~1 moved"},
      {TCallEvent::Set("000007"), "30000 value Software\\CallTest 000007 seven", "the value 000007 written"},
      // Not the event: the call goes on as usual, and the program to its end.
      {TCallEvent::Set("000009"), "0 value Software\\CallTest 000008 eight", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    TCallKiller killer(c.Event);
    programrun::TRunOptions options;
    options.BoundMs = 20000;
    options.OnDebugEvent = [&](const DEBUG_EVENT& event) { return killer.OnDebugEvent(event); };
    std::string cmd(1, '"');
    cmd.append(Here()).append("\\event_source.exe\" ").append(c.Args);
    const programrun::TRunResult run = programrun::Run(cmd, options);
    EXPECT_TRUE(run.Ended);
    EXPECT_EQ(killer.Killed(), !c.Seen.empty());
    EXPECT_EQ(run.ExitCode, c.Seen.empty() ? 0u : 99u);
    EXPECT_EQ(killer.Seen(), c.Seen);
  }
  EXPECT_NE(GetFileAttributesA("C:\\call-test\\moved.txt"), INVALID_FILE_ATTRIBUTES);
  char seven[16] = {};
  DWORD size = sizeof seven - 1;
  EXPECT_EQ(
      RegGetValueA(HKEY_CURRENT_USER, "Software\\CallTest", "000007", RRF_RT_REG_SZ, nullptr, seven, &size),
      ERROR_SUCCESS);
  EXPECT_STREQ(seven, "seven");
}

}  // namespace
