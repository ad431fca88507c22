// The floor of the install benchmark: a minimal Win32 program that does the system work of a
// silent install or uninstall of the suite and nothing else. It carries out a plan (see
// InstallPlan.h): the package is read on a thread of its own in 512 KB reads while the
// operations run, each file goes out through a new temporary file and a move, and registry
// values, shared-library counts, shortcuts and programs are written, made and started with the
// same calls the setup program makes. No journal, no wizard, no checks.
//   install_floor [--times] PLAN [PACKAGE]
// PACKAGE: "Setup.bin", needed when the plan writes package bytes. With --times, each operation
// is printed with its time in milliseconds on the standard error.
// Exit code: 0, or 1 with a message on the standard error when an operation failed.
#include <windows.h>
#include <shellapi.h>
#include <objbase.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/install/InstallPlan.h"
#include "foundation/StringList.h"
#include "engine/PackageLoader.h"
#include "engine/PackageWriter.h"
#include "engine/ShellLink.h"
#include "foundation/FileLib.h"
#include "foundation/Handle.h"
#include "foundation/RegLib.h"
#include "foundation/WinLib.h"

namespace {

using bench::TOpKind;
using bench::TPlanOp;

constexpr const char* kSharedDlls = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

bool ReadWholeFile(const std::string& Path, std::vector<std::byte>& Bytes) {
  foundation::UniqueHandle file(
      CreateFileA(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
  Bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  return Bytes.empty() ||
         (ReadFile(file.get(), Bytes.data(), static_cast<DWORD>(Bytes.size()), &read, nullptr) && read == Bytes.size());
}

HKEY RootKey(const std::string& Root) { return Root == "HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

std::string TempDir() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathA(MAX_PATH, path);
  return std::string(path, n);
}

class TFloor {
 public:
  explicit TFloor(const std::string& Package) : temp_(TempDir()) {
    if (Package.empty()) return;
    const std::size_t slash = Package.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "." : Package.substr(0, slash);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExA(Package.c_str(), GetFileExInfoStandard, &data))
      buffer_ = foundation::UniquePages(data.nFileSizeLow);
    loader_ =
        std::make_unique<engine::TLoadFileThread>(Package, foundation::AnsiToWide(folder), buffer_.Bytes());
  }

  bool Run(const TPlanOp& Op) {
    std::optional<foundation::Wow64FsRedirectionOff> native;
    switch (Op.Kind) {
      case TOpKind::Write: {
        if (!loader_ || !engine::WaitForPackageData(*loader_, Op.Offset + Op.Size)) return false;
        return Write(buffer_.Bytes().subspan(Op.Offset, Op.Size), Op.Source, Op.Path, Op.Native);
      }
      case TOpKind::WriteFile: {
        std::vector<std::byte> bytes;
        if (!ReadWholeFile(Op.Source, bytes)) return false;
        return Write(bytes, Op.Source.substr(Op.Source.find_last_of('\\') + 1), Op.Path, false);
      }
      case TOpKind::CopyNew:
        CopyFileA(Op.Source.c_str(), Op.Path.c_str(), TRUE);  // an existing file stays, as it should
        return true;
      case TOpKind::CopyTree:
        foundation::CopyFolderW(foundation::AnsiToWide(Op.Path), foundation::AnsiToWide(Op.Source), L"*", L"", -1);
        return true;
      case TOpKind::MakeDir:
        return foundation::ForceDirectories(Op.Path);
      case TOpKind::RegKey:
        return foundation::OpenRegKey(RootKey(Op.Root), Op.Key, true, false) != nullptr;
      case TOpKind::RegString:
        return foundation::WriteRegString(RootKey(Op.Root), Op.Key, Op.Name, Op.Data);
      case TOpKind::RegDword:
        return foundation::WriteRegInteger(RootKey(Op.Root), Op.Key, Op.Name, std::stoi(Op.Data));
      case TOpKind::RegMultiAdd:
        return foundation::AddRegMultiSzItem(RootKey(Op.Root), Op.Key, Op.Name, Op.Data);
      case TOpKind::SharedAdd:
        return foundation::WriteRegInteger(HKEY_LOCAL_MACHINE, kSharedDlls, Op.Path,
                                           foundation::ReadRegInteger(HKEY_LOCAL_MACHINE, kSharedDlls, Op.Path, 0) + 1);
      case TOpKind::Link:
        return !engine::CreateShellLink(Op.Path, Op.Name, Op.Data, Op.Args, Op.Work, Op.Icon, Op.IconIndex).empty();
      case TOpKind::Run:
        return RunProgram(Op.Data, Op.Wait, Op.Show);
      case TOpKind::ShellRun:
        return ShellRun(Op.Path, Op.Args, Op.Wait);
      case TOpKind::Delete:
        if (Op.Native) native.emplace();
        return Delete(Op.Path);
      case TOpKind::DeleteShared: {
        if (Op.Native) native.emplace();
        const int count = foundation::ReadRegInteger(HKEY_LOCAL_MACHINE, kSharedDlls, Op.Path, 0) - 1;
        if (count > 0) return foundation::WriteRegInteger(HKEY_LOCAL_MACHINE, kSharedDlls, Op.Path, count);
        foundation::DeleteRegValue(HKEY_LOCAL_MACHINE, kSharedDlls, Op.Path);
        return Delete(Op.Path);
      }
      case TOpKind::RemoveDir:
        if (Op.Files) {
          foundation::TStringList files;
          foundation::FindFiles(Op.Path, files, "*", true, FILE_ATTRIBUTE_ARCHIVE);
          for (std::size_t i = 0; i < files.Count(); ++i) Delete(files.Strings(i));
        }
        return Delete(Op.Path);
      case TOpKind::DeleteTree:
        foundation::DeleteFolderTreeW(foundation::AnsiToWide(Op.Path));
        return true;
      case TOpKind::RegDeleteKey:
        foundation::DeleteRegKey(RootKey(Op.Root), Op.Key);
        return true;
      case TOpKind::RegDeleteValue:
        foundation::DeleteRegValue(RootKey(Op.Root), Op.Key, Op.Name);
        return true;
      case TOpKind::RegMultiRemove:
        return foundation::RemoveRegMultiSzItem(RootKey(Op.Root), Op.Key, Op.Name, Op.Data);
      case TOpKind::RemoveEmptyKey:
        if (foundation::RegKeyIsEmpty(RootKey(Op.Root), Op.Key)) RegDeleteKeyA(RootKey(Op.Root), Op.Key.c_str());
        return true;
      case TOpKind::RemoveEmptyDir:
        RemoveDirectoryA(Op.Path.c_str());  // only an empty one goes
        return true;
      case TOpKind::RestartMarker: {
        foundation::UniqueHandle marker(
            CreateFileA(Op.Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        return marker && foundation::DeleteAtRestart(Op.Path);
      }
    }
    return false;
  }

 private:
  bool Write(std::span<const std::byte> Bytes, const std::string& Name, const std::string& Dest, bool Native) {
    engine::TWriteFileHooks hooks;
    hooks.NativeSystemFolder = Native;
    bool delayed = false;
    return engine::WritePackageFile(Bytes, false, Dest, temp_ + Name, hooks, delayed);
  }

  static bool Delete(const std::string& Path) {
    bool delayed = false;
    return foundation::DeleteFileOrFolderEx(Path, delayed);
  }

  static bool RunProgram(const std::string& CmdLine, int Wait, int Show) {
    std::string cmd = CmdLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(Show);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                        &info))
      return false;
    foundation::UniqueHandle process(info.hProcess), thread(info.hThread);
    if (Wait != 0) WaitForSingleObject(process.get(), Wait < 0 ? INFINITE : static_cast<DWORD>(Wait) * 1000);
    return true;
  }

  static bool ShellRun(const std::string& Program, const std::string& Args, int Wait) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_DOENVSUBST | (Wait != 0 ? SEE_MASK_NOCLOSEPROCESS : 0);
    info.lpFile = Program.c_str();
    info.lpParameters = Args.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExA(&info)) return false;
    if (info.hProcess) {
      WaitForSingleObject(info.hProcess, static_cast<DWORD>(Wait) * 1000);
      CloseHandle(info.hProcess);
    }
    return true;
  }

  std::string temp_;
  // Reserved as the setup program reserves its package: pages that only the loader touches.
  foundation::UniquePages buffer_;
  std::unique_ptr<engine::TLoadFileThread> loader_;
};

}  // namespace

double Milliseconds(const LARGE_INTEGER& From) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - From.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int main(int argc, char** argv) {
  const bool times = argc > 1 && std::string(argv[1]) == "--times";
  if (times) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: install_floor [--times] PLAN [PACKAGE]\n");
    return 2;
  }
  std::vector<std::byte> text;
  std::vector<TPlanOp> plan;
  if (!ReadWholeFile(argv[1], text) ||
      !bench::PlanFromText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), plan)) {
    std::fprintf(stderr, "install_floor: %s is not a plan\n", argv[1]);
    return 2;
  }
  // COM for the shortcuts, once for the whole run, as the setup program has it from its start.
  CoInitialize(nullptr);
  TFloor floor(argc > 2 ? argv[2] : "");
  for (const TPlanOp& op : plan) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    const bool done = floor.Run(op);
    if (times) std::fprintf(stderr, "%8.2f %s", Milliseconds(start), bench::PlanToText({op}).c_str());
    if (!done) {
      std::fprintf(stderr, "install_floor: failed: %s", bench::PlanToText({op}).c_str());
      return 1;
    }
  }
  return 0;
}
