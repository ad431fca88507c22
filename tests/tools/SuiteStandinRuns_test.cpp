// The stand-ins of the build's suite at work, in a private prefix with the display: every program
// logs its exact command line and behaves as its kind says, every library registers and
// unregisters its marker key, each one under the name its own tag gives.
#include <gtest/gtest.h>
#include <windows.h>

#include "foundation/Handle.h"
#include "foundation/RegLib.h"
#include "tests/tools/StandinTestSupport.h"
#include "tools/SuiteStandins.h"
#include "tools/suite/StandinTag.h"

namespace {

using foundation::UniqueHandle;
using standintest::HklmKeyExists;
using tools::TStandinKind;

std::string Standin(std::string_view Name) { return standintest::StandinPath(SUITE_STANDINS, Name); }

// Starts CommandLine exactly as written.
UniqueHandle Start(std::string CommandLine) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return UniqueHandle();
  CloseHandle(pi.hThread);
  return UniqueHandle(pi.hProcess);
}

TEST(SuiteStandinRuns, ProgramsLogTheirCommandLineAndBehaveAsTheirKind) {
  DeleteFileA(STANDIN_RUN_LOG);
  std::string expectedLog;
  for (const app::TSuiteFile& file : app::SuitePackageFiles()) {
    const TStandinKind kind = tools::StandinKindOf(file.Name);
    if (kind == TStandinKind::Content || kind == TStandinKind::RegisteringLibrary) continue;
    SCOPED_TRACE(std::string(file.Name));
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal plus a temporary here.
    std::string commandLine = "\"";
    commandLine += Standin(file.Name);
    commandLine += "\"  x86 \"two words\"";
    UniqueHandle process = Start(commandLine);
    ASSERT_TRUE(process) << GetLastError();
    expectedLog += std::string(file.Name) + "\t" + commandLine + "\r\n";
    DWORD code = 0;
    if (kind == TStandinKind::LoggingProgram) {
      ASSERT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
      EXPECT_TRUE(GetExitCodeProcess(process.get(), &code));
      EXPECT_EQ(code, 0u);
      continue;
    }
    if (kind == TStandinKind::WindowProgram) {
      const std::string_view windowClass = tools::StandinWindowClass(file.Name);
      ASSERT_TRUE(standintest::WaitUntil([&] { return standintest::WindowShown(windowClass); }))
          << "no window shown";
      const HWND window = FindWindowA(std::string(windowClass).c_str(), nullptr);
      PostMessageA(window, WM_CLOSE, 0, 0);
      ASSERT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0) << "still running after WM_CLOSE";
      EXPECT_TRUE(GetExitCodeProcess(process.get(), &code));
      EXPECT_EQ(code, 0u);
      continue;
    }
    // A resident program runs until it is ended: it has logged its start, and it is still running
    // a while later. Ended before its line is written, it would leave the log a line short.
    EXPECT_TRUE(standintest::WaitUntil([&] {
      return standintest::ReadWholeFile(STANDIN_RUN_LOG) == expectedLog;
    })) << "no line logged";
    EXPECT_EQ(WaitForSingleObject(process.get(), 500), static_cast<DWORD>(WAIT_TIMEOUT));
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), 30000);
  }
  EXPECT_EQ(standintest::ReadWholeFile(STANDIN_RUN_LOG), expectedLog);
  DeleteFileA(STANDIN_RUN_LOG);
}

TEST(SuiteStandinRuns, LibrariesRegisterAndUnregisterTheirMarkerKey) {
  using TEntry = HRESULT(__stdcall*)();
  int libraries = 0;
  for (const app::TSuiteFile& file : app::SuitePackageFiles()) {
    if (tools::StandinKindOf(file.Name) != TStandinKind::RegisteringLibrary) continue;
    SCOPED_TRACE(std::string(file.Name));
    ++libraries;
    const std::string path = Standin(file.Name);
    HMODULE library = LoadLibraryA(path.c_str());
    ASSERT_TRUE(library) << GetLastError();
    auto doRegister =
        reinterpret_cast<TEntry>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    auto doUnregister =
        reinterpret_cast<TEntry>(reinterpret_cast<void*>(GetProcAddress(library, "DllUnregisterServer")));
    ASSERT_TRUE(doRegister && doUnregister);
    const std::string marker = std::string(STANDIN_REGISTERED_KEY) + "\\" + std::string(file.Name);
    EXPECT_EQ(doRegister(), S_OK);
    EXPECT_EQ(foundation::ReadRegString(HKEY_LOCAL_MACHINE, marker, "Path", ""), path);
    EXPECT_EQ(doUnregister(), S_OK);
    EXPECT_FALSE(HklmKeyExists(marker));
    EXPECT_FALSE(HklmKeyExists(STANDIN_REGISTERED_ROOT)) << "the empty parents stay";
    FreeLibrary(library);
  }
  EXPECT_EQ(libraries, 18);
}

}  // namespace
