// TSetup's package files: the loader it starts, the wait for the bytes of a file, and the
// writing of a file with the overwrite question.
#include <windows.h>

#include <algorithm>

#include "classlib/ComCtrls.h"

#include "engine/EngineTexts.h"
#include "engine/PackageWriter.h"
#include "engine/SetupWizard.h"
#include "foundation/WinLib.h"
#include "resources/TextIds.h"

namespace engine {

void TSetup::StartLoader() {
  loader_.reset();  // a loader of an earlier run ends before its buffer goes
  packageBuffer_.assign(package_.Total(), std::byte{0});
  loader_ = std::make_unique<TLoadFileThread>(dataFile_, environment_.ProgramDir, packageBuffer_);
}

bool TSetup::WaitForData(std::uint32_t Count) { return loader_ && WaitForPackageData(*loader_, Count); }

std::span<const std::byte> TSetup::PackageFileData(int Index) const {
  if (Index < 0 || static_cast<std::size_t>(Index) >= package_.FileCount()) return {};
  const auto offset = static_cast<std::size_t>(package_.Offset(static_cast<std::size_t>(Index)));
  const auto size = static_cast<std::size_t>(package_.Size(static_cast<std::size_t>(Index)));
  if (offset + size > packageBuffer_.size()) return {};
  return std::span<const std::byte>(packageBuffer_).subspan(offset, size);
}

bool TSetup::WriteBufferToFile(std::span<const std::byte> Data, bool Compressed, const std::string& Dest,
                               const std::string& Temp, bool NativeSystemFolder) {
  TWriteFileHooks hooks;
  hooks.NativeSystemFolder = NativeSystemFolder;
  hooks.ShowCopying = [this](const std::string& dest) { frame_->SetStatus(LoadEngineText(IDS_COPYING_FILE) + dest + "..."); };
  hooks.Progress = [this](std::uint32_t bytes) { StepProgress(bytes); };
  hooks.ConfirmOverwrite = [this](const std::string& newFile, const std::string& dest) {
    return ConfirmOverwrite(newFile, dest);
  };
  bool delayed = false;
  const bool ok = WritePackageFile(Data, Compressed, Dest, Temp, hooks, delayed);
  if (delayed) SetReboot(true);
  return ok;
}

void TSetup::StepProgress(std::int64_t Delta) {
  classlib::TProgressBar* bar = frame_->pgb;
  if (!bar) return;
  const std::int64_t position = std::clamp<std::int64_t>(bar->Position() + Delta, 0, bar->Max());
  bar->SetPosition(static_cast<int>(position));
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
