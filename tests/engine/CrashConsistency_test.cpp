// Crash consistency of the script commands: an install killed at any line, or inside a line
// after its effect and before the journal records it, and then run again, ends exactly as an
// uninterrupted install; an install that fails with AutoRoolback leaves nothing behind.
#include <gtest/gtest.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <windows.h>

#include <fstream>
#include <map>
#include <optional>

#include "tests/support/PrefixCapture.h"
#include "tests/support/SetupTestSupport.h"
#include "tests/support/ShellLinkRead.h"
#include "tests/support/TestFiles.h"
#include "tools/PackageBuilder.h"

namespace {

// Cuts the running program's path at its last backslash, so the result has no trailing one. Probe
// starts its helper executable from this folder, which makes the tests independent of the current
// directory.
std::string Here() {
  // One zeroed byte more than the size passed to the call keeps the path null-terminated even if
  // it is cut off.
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path);
  return dir.substr(0, dir.rfind('\\'));
}

std::string RunChild() { return testsupport::UnixToDos("RUN_CHILD"); }

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would match at each position and the
// loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// A link's target, arguments and working folder, read back through the shell.
std::string LinkText(const std::string& path) {
  const std::optional<shelllink::TShellLink> link = shelllink::ReadShellLink(path);
  // A fixed text instead of a failure lets the snapshot comparison report the unreadable link
  // under its file name.
  if (!link) return "<bad link>";
  return "link " + link->Target + " | " + link->Arguments + " | " + link->WorkingDirectory;
}

using Snapshot = std::map<std::string, std::string>;

// Walks the real folder through dir, while rel builds the names in the snapshot: it is empty at
// the top and ends with a backslash below. The file ran.txt in App becomes "file App\ran.txt". A
// folder that cannot be listed adds nothing.
void SnapFiles(const std::string& dir, const std::string& rel, Snapshot& out) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = data.cFileName;
    // Setup.bin is the input that Work puts at the top, so it is left out there only; a copy in a
    // subfolder still counts as a result.
    if (name == "." || name == ".." || (rel.empty() && name == "Setup.bin")) continue;
    std::string full = dir + "\\" + name, key = "file " + rel + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A folder has an entry of its own, so an empty folder left behind shows up as a difference.
      out[key + "\\"] = "";
      SnapFiles(full, rel + name + "\\", out);
    } else {
      // Links are compared by their meaning, because a .lnk file also stores details such as the
      // target's file times, which differ between equal installs.
      out[key] = name.size() > 4 && name.substr(name.size() - 4) == ".lnk" ? LinkText(full) : testsupport::ReadText(full, "<unreadable>");
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

// The real key is found through root and path, while rel alone names the entries, so runs under
// different tags can give equal snapshots. An absent key adds nothing; an empty one still adds its
// "key" entry.
void SnapKey(HKEY root, const std::string& path, const std::string& rel, Snapshot& out) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  out["key " + rel] = "";
  for (DWORD i = 0;; ++i) {
    char name[256];
    BYTE data[1024];
    // The enumeration overwrites both sizes with the actual lengths, so they must be set to the
    // full buffer sizes again for each value.
    DWORD nameSize = sizeof(name), dataSize = sizeof(data), type = 0;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    // The type stands before the raw bytes, so equal bytes of different types differ. The explicit
    // length keeps embedded nulls: a REG_DWORD of 1 becomes "4:" and the bytes 01 00 00 00.
    out["value " + rel + "," + name] = std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), dataSize);
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameSize = sizeof(name);
    if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    SnapKey(root, path + "\\" + name, rel + "\\" + name, out);
  }
  RegCloseKey(key);
}

// Everything a run of the probe touches, with its folder and tag replaced by placeholders.
Snapshot Snap(const std::string& work, const std::string& tag) {
  Snapshot out;
  SnapFiles(work, "", out);
  SnapKey(HKEY_CURRENT_USER, "Software\\CommandsProbe\\" + tag, "", out);
  HKEY shared;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0, KEY_READ,
                    &shared) == ERROR_SUCCESS) {
    DWORD value = 0, size = sizeof(value), type = 0;
    // The value's name is the full path of the file, so each work folder has a count of its own.
    // Without a value there is no entry, which a test can tell from a count of 0.
    if (RegQueryValueExA(shared, (work + "\\App\\shared.dll").c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) == ERROR_SUCCESS)
      out["shared count"] = std::to_string(value);
    RegCloseKey(shared);
  }
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (manager) {
    SC_HANDLE service = OpenServiceA(manager, ("Probe" + tag).c_str(), SERVICE_QUERY_CONFIG);
    if (service) {
      // The call puts the strings behind the structure in the same buffer, hence its size. The
      // binary path points into that buffer and is copied into the map before the buffer goes
      // away.
      BYTE buffer[8192];
      DWORD needed = 0;
      auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer);
      out["service"] = QueryServiceConfigA(service, config, sizeof(buffer), &needed) ? config->lpBinaryPathName : "?";
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
  }
  Snapshot replaced;
  // The folder must be replaced before the tag, because its path ends with the tag. With the tag
  // first, the folder's path would no longer be found and would stay in the snapshot.
  for (const auto& [k, v] : out) replaced[Replace(Replace(k, work, "<W>"), tag, "<T>")] = Replace(Replace(v, work, "<W>"), tag, "<T>");
  return replaced;
}

// Each run gets a tag that names its work folder, registry key and service, so runs of one test do
// not meet each other's results.
class CrashConsistency : public ::testing::Test {
 protected:
  void SetUp() override {
    child = RunChild();
    if (child.empty()) GTEST_SKIP() << "RUN_CHILD not set";
    CoInitialize(nullptr);
    CreateDirectoryA(root.File("pkg").c_str(), nullptr);
    std::ofstream(root.File("pkg\\app.exe"), std::ios::binary) << "application bytes";
    std::ofstream(root.File("pkg\\shared.dll"), std::ios::binary) << "shared library";
    layout = tools::WritePackage(root.File("pkg"), tools::ParsePackageTable("app.exe\nshared.dll\n"),
                                 root.File("Setup.bin"), false);
  }
  void TearDown() override { CoUninitialize(); }

  // A fresh work folder with the package; returns its path.
  std::string Work(const std::string& tag) {
    std::string work = root.File(tag);
    CreateDirectoryA(work.c_str(), nullptr);
    CopyFileA(root.File("Setup.bin").c_str(), (work + "\\Setup.bin").c_str(), FALSE);
    return work;
  }

  // Runs the probe to its end; its exit code.
  DWORD Probe(const std::string& work, const std::string& tag, const std::string& kill, const std::string& mode) {
    // A kill of "-" means an uninterrupted run; otherwise it is "before:" or "after:" with a line
    // index. The paths are quoted because they may contain spaces.
    std::string cmd = "\"" + Here() + "\\engine_commands_probe.exe\" \"" + work + "\" " + tag + " \"" + child + "\" " +
                      kill + " " + mode + " " + std::to_string(layout.Files[0].second) + " " +
                      std::to_string(layout.Files[1].second);
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      ADD_FAILURE() << "cannot start " << cmd;
      return 1000;
    }
    // This stays the result if the probe does not end within 60 seconds. Like 1000 for a failed
    // start, it cannot be mistaken for the 0, 1 or 99 that the tests expect.
    DWORD code = 1001;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
  }

  testsupport::ScratchDir root{"crash"};
  std::string child;
  tools::TPackageLayout layout;
};

TEST_F(CrashConsistency, KilledAndRunAgainEndsAsAnUninterruptedRun) {
  const std::string refWork = Work("ref");
  ASSERT_EQ(Probe(refWork, "ref", "-", "install"), 0u);
  const Snapshot reference = Snap(refWork, "ref");
  // Without these checks, a reference install that did nothing would match killed runs that did
  // nothing either.
  ASSERT_EQ(reference.count("shared count"), 1u);
  ASSERT_EQ(reference.at("shared count"), "1");
  ASSERT_EQ(reference.count("service"), 1u);
  ASSERT_EQ(reference.count("file App\\App Link.lnk"), 1u);
  ASSERT_EQ(reference.at("file App\\ran.txt"), "done");

  std::vector<std::string> kills;
  // Thirteen kills before a line and four after one give 17 runs, with the tags k0 to k16.
  for (int line = 0; line < 13; ++line) kills.push_back("before:" + std::to_string(line));
  for (int line : {1, 2, 7, 8}) kills.push_back("after:" + std::to_string(line));
  for (std::size_t i = 0; i < kills.size(); ++i) {
    SCOPED_TRACE(kills[i]);
    const std::string tag = "k" + std::to_string(i);
    const std::string work = Work(tag);
    // The code 99 shows that the kill point was reached. The second run uses the same folder and
    // tag, so it starts from what the first one left.
    EXPECT_EQ(Probe(work, tag, kills[i], "install"), 99u);
    EXPECT_EQ(Probe(work, tag, "-", "install"), 0u);
    EXPECT_EQ(Snap(work, tag), reference);
  }
}

// The registry areas a run may touch, whole: the current user's software, the machine's
// software (shared counts, the journal) and the services.
Snapshot RegistrySnap() {
  Snapshot out;
  SnapKey(HKEY_CURRENT_USER, "Software", "HKCU\\Software", out);
  SnapKey(HKEY_LOCAL_MACHINE, "SOFTWARE", "HKLM\\SOFTWARE", out);
  SnapKey(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services", "Services", out);
  return out;
}

TEST_F(CrashConsistency, FailingRunWithRollbackLeavesNothing) {
  const std::string work = Work("rb");
  const Snapshot files = Snap(work, "rb");
  const Snapshot registry = RegistrySnap();
  EXPECT_EQ(Probe(work, "rb", "-", "rollback"), 1u);
  EXPECT_EQ(Snap(work, "rb"), files);
  Snapshot after = RegistrySnap();
  // Two passes are needed: this one finds entries that were changed or removed, the next one finds
  // additions. Reporting them singly avoids printing two whole registry maps.
  for (const auto& [k, v] : registry)
    if (!after.count(k) || after[k] != v) ADD_FAILURE() << "changed or gone: " << k;
  for (const auto& [k, v] : after)
    if (!registry.count(k)) ADD_FAILURE() << "left behind: " << k << " = " << v;
}

// The whole prefix, both registry views and all of drive C, in a private prefix of its own:
// an uninstall after an install, and a rolled-back install, leave it as it was.
TEST_F(CrashConsistency, UninstallAndRollbackLeaveThePrefixAsBefore) {
  using namespace prefixstate;
  // The work folder is made before the first capture, so it does not count as a change.
  const std::string work = Work("whole");
  const TState before = CapturePrefixState();
  EXPECT_EQ(Probe(work, "whole", "-", "install"), 0u);
  EXPECT_EQ(Probe(work, "whole", "-", "uninstall"), 0u);
  EXPECT_EQ(Describe(Changes(before, CapturePrefixState(), VolatileEntries())), Describe({}));
  // The rollback is measured against the same first capture, so leftovers of the earlier install
  // and uninstall would show here too.
  EXPECT_EQ(Probe(work, "whole", "-", "rollback"), 1u);
  EXPECT_EQ(Describe(Changes(before, CapturePrefixState(), VolatileEntries())), Describe({}));
}

}  // namespace
