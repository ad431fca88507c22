// TSetup's writing of package files: a file out of the package buffer to its destination, with
// the copy status, the progress and the overwrite question.
#include <windows.h>

#include "engine/EngineTexts.h"
#include "engine/PackageWriter.h"
#include "engine/SetupWizard.h"
#include "foundation/WinLib.h"
#include "resources/TextIds.h"

namespace engine {

bool TSetup::WriteBufferToFile(std::span<const std::byte> Data, bool Compressed, const std::string& Dest,
                               const std::string& Temp, bool NativeSystemFolder, TOwnershipNotes* Notes) {
  TRunNotes lineNotes = LineNotes();
  TWriteFileHooks hooks;
  hooks.NativeSystemFolder = NativeSystemFolder;
  hooks.Notes = Notes ? Notes : &lineNotes;
  hooks.ShowCopying = [this](const std::string& dest) {
    progress_->SetStatus(LoadEngineText(IDS_COPYING_FILE) + dest + "...");
  };
  hooks.Progress = [this](std::uint32_t bytes) { progress_->StepProgress(bytes); };
  hooks.ConfirmOverwrite = [this](const std::string& newFile, const std::string& dest) {
    return ConfirmOverwrite(newFile, dest);
  };
  bool delayed = false;
  const bool ok = WritePackageFile(Data, Compressed, Dest, Temp, hooks, delayed);
  if (delayed) SetReboot(true);
  return ok;
}

int TSetup::ConfirmOverwrite(const std::string& NewFile, const std::string& Dest) {
  const std::string installed = foundation::GetFileVersionStr(Dest);
  // A missing or version-less destination is always replaced.
  if (installed.empty() || CompareVersions(foundation::GetFileVersionStr(NewFile), installed) >= 0) return 1;
  // Asked in silent mode as well: only the user may keep a newer file.
  const std::string text = Dest + "\r\n" + LoadEngineText(IDS_OVERWRITE_NEWER);
  const int answer = environment_.AskYesNoCancel ? environment_.AskYesNoCancel(text, productName_) : IDCANCEL;
  if (answer == IDYES) return 1;
  if (answer == IDNO) return -1;
  return 0;
}

}  // namespace engine
