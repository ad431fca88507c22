#include "engine/PackageWriter.h"

#include <windows.h>
#include <wincrypt.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "foundation/FileLib.h"
#include "foundation/Handle.h"
#include "foundation/WinLib.h"

namespace engine {

namespace {

constexpr std::size_t kWritePiece = 1024 * 1024;
constexpr int kNameAttempts = 12;

}  // namespace

std::string RandomNameSuffix() {
  unsigned char bytes[8] = {};
  // RtlGenRandom ("SystemFunction036", XP and later) is the cheap way to the same source as
  // CryptGenRandom, which older systems use.
  using GenRandom = BOOLEAN(WINAPI*)(PVOID, ULONG);
  static const auto genRandom = reinterpret_cast<GenRandom>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "SystemFunction036")));
  bool ok = genRandom && genRandom(bytes, sizeof(bytes));
  if (!ok) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
      return {};
    ok = CryptGenRandom(provider, sizeof(bytes), bytes) != 0;
    CryptReleaseContext(provider, 0);
  }
  if (!ok) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

namespace {

// Creates a new temporary file next to Temp's name; Temp becomes the name used. Each name is
// noted before the file is made, and the note goes again when the name is taken already.
foundation::UniqueHandle CreateTemporary(std::string& Temp, TOwnershipNotes* Notes) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string suffix = RandomNameSuffix();
    if (suffix.empty()) break;
    std::string name = Temp + "~" + suffix;
    if (Notes) Notes->NoteTemporary(name);
    foundation::UniqueHandle file(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) {
      Temp = name;
      return file;
    }
    const DWORD error = GetLastError();
    if (Notes) Notes->DropTemporary(name);
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return foundation::UniqueHandle();
}

// Deletes the temporary file of a copy that is not put in place, and its note.
void DiscardTemporary(const std::string& Temp, TOwnershipNotes* Notes) {
  DeleteFileA(Temp.c_str());
  if (Notes) Notes->DropTemporary(Temp);
}

}  // namespace

bool InflateStream(std::span<const std::byte> Data, std::vector<std::byte>& Out) {
  if (Data.size() > std::numeric_limits<uInt>::max()) return false;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  Out.assign(std::max<std::size_t>(Data.size(), 64), std::byte{0});
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(Data.data()));
  stream.avail_in = static_cast<uInt>(Data.size());
  int status = Z_OK;
  while (status == Z_OK) {
    if (stream.total_out == Out.size()) {
      if (Out.size() > std::numeric_limits<uInt>::max() / 2) break;
      Out.resize(Out.size() * 2);
    }
    stream.next_out = reinterpret_cast<Bytef*>(Out.data()) + stream.total_out;
    stream.avail_out = static_cast<uInt>(Out.size() - stream.total_out);
    status = inflate(&stream, Z_NO_FLUSH);
  }
  // Only one whole stream that uses every input byte counts.
  bool ok = status == Z_STREAM_END && stream.avail_in == 0;
  Out.resize(stream.total_out);
  inflateEnd(&stream);
  return ok;
}

bool WritePackageFile(std::span<const std::byte> Data, bool Compressed, const std::string& Dest,
                      const std::string& Temp, const TWriteFileHooks& Hooks, bool& Delayed) {
  Delayed = false;
  std::vector<std::byte> inflated;
  if (Compressed) {
    if (!InflateStream(Data, inflated)) return false;
    Data = inflated;
  }
  std::string temp = Temp;
  {
    foundation::UniqueHandle file = CreateTemporary(temp, Hooks.Notes);
    if (!file) return false;
    if (Hooks.ShowCopying) Hooks.ShowCopying(Dest);
    for (std::size_t done = 0; done < Data.size();) {
      DWORD piece = static_cast<DWORD>(std::min(kWritePiece, Data.size() - done));
      DWORD written = 0;
      if (!WriteFile(file.get(), Data.data() + done, piece, &written, nullptr) || written != piece) {
        file.reset();
        DiscardTemporary(temp, Hooks.Notes);
        return false;
      }
      done += piece;
      if (Hooks.Progress) Hooks.Progress(piece);
    }
  }
  inflated.clear();
  int answer = Hooks.ConfirmOverwrite ? Hooks.ConfirmOverwrite(temp, Dest) : 1;
  if (answer <= 0) {
    // Failed, or the existing file is kept: the new copy is of no use to anyone. A file kept is
    // not the run's: undoing the copy must leave it.
    if (answer < 0 && Hooks.Notes) Hooks.Notes->NoteKept(Dest);
    DiscardTemporary(temp, Hooks.Notes);
    return answer < 0;
  }
  std::optional<foundation::Wow64FsRedirectionOff> native;
  if (Hooks.NativeSystemFolder) native.emplace();
  std::size_t cut = Dest.find_last_of('\\');
  if (cut != std::string::npos && cut > 0) {
    // Folders of the 64-bit system folder are the system's, never the run's.
    if (Hooks.Notes && !Hooks.NativeSystemFolder) Hooks.Notes->NoteFolders(Dest.substr(0, cut));
    if (!foundation::ForceDirectories(Dest.substr(0, cut))) {
      native.reset();
      DiscardTemporary(temp, Hooks.Notes);
      return false;
    }
  }
  if (Hooks.Notes) Hooks.Notes->NoteDeferred(temp, Dest);
  const bool placed = foundation::MoveFileOrDelay(Dest, temp, Delayed);
  native.reset();
  if (placed && Delayed) return true;  // the temporary file and both notes wait for the restart
  if (Hooks.Notes) Hooks.Notes->DropDeferred(temp, Dest);
  if (!placed) {
    DiscardTemporary(temp, Hooks.Notes);
    return false;
  }
  if (Hooks.Notes) Hooks.Notes->DropTemporary(temp);
  return true;
}

}  // namespace engine
