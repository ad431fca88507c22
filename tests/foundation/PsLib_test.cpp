#include "foundation/PsLib.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace foundation;

std::string OwnFolder() {
  char path[MAX_PATH];
  const std::string own(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
  return own.substr(0, own.rfind('\\'));
}

std::string OwnBaseName() {
  char path[MAX_PATH];
  const std::string own(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
  return own.substr(own.rfind('\\') + 1);
}

DWORD ProcessIdOf(HANDLE process) {
  using Fn = DWORD(WINAPI*)(HANDLE);
  auto getId = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetProcessId")));
  return getId ? getId(process) : 0;
}

// Starts the sleeping child under the name VovWzd.exe from a folder of its own.
class PsLibTest : public testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "pslib-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    exe = folder + "\\VovWzd.exe";
    ASSERT_TRUE(CopyFileA((OwnFolder() + "\\sleeping_child.exe").c_str(), exe.c_str(), FALSE));
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    std::string cmd = "\"" + exe + "\"";
    ASSERT_TRUE(CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.c_str(), &si, &child));
    CloseHandle(child.hThread);
  }
  void TearDown() override {
    if (child.hProcess) {
      TerminateProcess(child.hProcess, 1);
      WaitForSingleObject(child.hProcess, 5000);
      CloseHandle(child.hProcess);
    }
    DeleteFileA(exe.c_str());
    RemoveDirectoryA(folder.c_str());
  }
  // The child's main module is readable only once its loader has run: ask until it is found
  // (for up to 30 s: a loaded machine starts processes slowly).
  UniqueHandle FindChild(const char* name) {
    for (int tries = 0; tries < 600; ++tries) {
      if (UniqueHandle found = FindProcessByName(name)) return found;
      Sleep(50);
    }
    return {};
  }
  std::string folder, exe;
  PROCESS_INFORMATION child{};
};

TEST_F(PsLibTest, FindsChildByBaseNameIgnoringCase) {
  UniqueHandle found = FindChild("vovwzd.EXE");
  ASSERT_TRUE(found);
  EXPECT_EQ(ProcessIdOf(found.get()), child.dwProcessId);
  DWORD flags = 0;
  ASSERT_TRUE(GetHandleInformation(found.get(), &flags));
  EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
  // The handle serves what callers do with it: end the program.
  ASSERT_TRUE(TerminateProcess(found.get(), 0));
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
  found.reset();
  EXPECT_FALSE(FindProcessByName("VovWzd.exe"));
}

TEST_F(PsLibTest, ComparesBaseNamesOnly) {
  ASSERT_TRUE(FindChild("VovWzd.exe"));
  EXPECT_FALSE(FindProcessByName(exe));
  EXPECT_FALSE(FindProcessByName("C:\\x\\VovWzd.exe"));
  EXPECT_FALSE(FindProcessByName("VovWzd"));
  EXPECT_FALSE(FindProcessByName("VovWzd.exe "));
  EXPECT_FALSE(FindProcessByName(""));
}

// The value a new handle gets: the lowest free slot of the handle table, which a leaked
// handle would take.
HANDLE NextHandleValue() {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(event);
  return event;
}

// Each process opened on the way is closed again.
TEST(PsLib, LeavesNoHandleOpenWhenNotFound) {
  FindProcessByName("no-such-program.exe");  // first use loads what the walk needs
  const HANDLE before = NextHandleValue();
  if (NextHandleValue() != before) GTEST_SKIP() << "handle slots are not reused here";
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(FindProcessByName("no-such-program.exe"));
  EXPECT_EQ(NextHandleValue(), before);
}

TEST(PsLib, FindsItself) {
  UniqueHandle self = FindProcessByName(OwnBaseName());
  ASSERT_TRUE(self);
  EXPECT_EQ(ProcessIdOf(self.get()), GetCurrentProcessId());
  EXPECT_FALSE(FindProcessByName("no-such-program.exe"));
}

}  // namespace
