// The stream and file forms of TInteger: the signed limb count, the limbs and their checksum,
// little-endian; the file form puts the header "HIT Integer " in front.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#if defined(_WIN32)
#include <share.h>
#endif
#include <istream>
#include <ostream>

#include "signature/bigint/IntegersCore.h"

namespace signature {

namespace {

constexpr char FileHeader[] = "HIT Integer ";
constexpr std::size_t FileHeaderSize = sizeof(FileHeader) - 1;

std::string Op(const char* Name) { return std::string(TInteger::ClassName) + "." + Name; }

void PutWord(std::ostream& Stream, std::uint32_t V) {
  const char B[4] = {static_cast<char>(V), static_cast<char>(V >> 8), static_cast<char>(V >> 16),
                     static_cast<char>(V >> 24)};
  Stream.write(B, 4);
}

bool GetWord(std::istream& Stream, std::uint32_t& V) {
  unsigned char B[4];
  if (!Stream.read(reinterpret_cast<char*>(B), 4)) return false;
  V = B[0] | (std::uint32_t{B[1]} << 8) | (std::uint32_t{B[2]} << 16) | (std::uint32_t{B[3]} << 24);
  return true;
}

// Bytes left in the stream from the current position; -1 when the stream cannot tell.
std::int64_t Remaining(std::istream& Stream) {
  const std::istream::pos_type Here = Stream.tellg();
  if (Here == std::istream::pos_type(-1)) return -1;
  Stream.seekg(0, std::ios::end);
  const std::istream::pos_type End = Stream.tellg();
  Stream.seekg(Here);
  if (End == std::istream::pos_type(-1) || !Stream) return -1;
  return static_cast<std::int64_t>(End - Here);
}

// Reads the limbs and the checksum into A; false on a short, oversized or damaged stream.
bool ReadLimbs(TInteger& A, std::istream& Stream) {
  std::uint32_t Word = 0;
  if (!GetWord(Stream, Word)) return false;
  const auto L = static_cast<std::int32_t>(Word);
  const std::int64_t N = L < 0 ? -static_cast<std::int64_t>(L) : L;
  // The length is checked against what the stream holds before anything is allocated.
  const std::int64_t Left = Remaining(Stream);
  if (Left < 0 || Left < 4 * N + 4) return false;
  A.SetSize(N, true);  // raises the size error above MaxLongSize limbs
  Limb* Limbs = IntegerAccess::L(A);
  for (std::int64_t I = 0; I < N; ++I)
    if (!GetWord(Stream, Limbs[I])) return false;
  std::uint32_t Check = 0;
  if (!GetWord(Stream, Check)) return false;
  if (Check != LimbChecksum(Limbs, static_cast<std::int32_t>(N))) throw foundation::EAbort();
  // A stream whose top limb is zero was not written by SaveToStream: it is rejected rather
  // than normalised, so a loaded integer is always exactly what was saved.
  if (N > 0 && Limbs[N - 1] == 0) return false;
  IntegerAccess::Neg(A) = L < 0;
  return true;
}

}  // namespace

void TInteger::SaveToStream(std::ostream& Stream) const {
  const std::ostream::pos_type Start = Stream.tellp();
  PutWord(Stream, static_cast<std::uint32_t>(FNegative ? -FCount : FCount));
  for (std::int32_t I = 0; I < FCount; ++I) PutWord(Stream, FLimbs[I]);
  PutWord(Stream, LimbChecksum(FLimbs, FCount));
  if (!Stream) {
    Stream.clear();
    if (Start != std::ostream::pos_type(-1)) Stream.seekp(Start);
    throw std::ios_base::failure(Op("SaveToStream") + ": write failed");
  }
}

void TInteger::LoadFromStream(std::istream& Stream) {
  const std::istream::pos_type Start = Stream.tellg();
  bool Good = false;
  try {
    Good = ReadLimbs(*this, Stream);
  } catch (const EHITSizeError&) {
  } catch (const foundation::EAbort&) {
  }
  if (Good) return;
  Stream.clear();
  if (Start != std::istream::pos_type(-1)) Stream.seekg(Start);
  Clear();
  RaiseStreamError(Op("LoadFromStream"));
}

void TInteger::SaveToFile(const std::string& FileName) const {
  std::ofstream File(FileName, std::ios::binary | std::ios::trunc);
  if (!File) throw std::ios_base::failure("Cannot create file \"" + FileName + "\"");
  File.write(FileHeader, FileHeaderSize);
  SaveToStream(File);
  File.close();
  if (!File) throw std::ios_base::failure(Op("SaveToFile") + ": write failed \"" + FileName + "\"");
}

namespace {

// The whole file, read while other writers are denied where the system can deny them.
std::string ReadWholeFile(const std::string& FileName) {
#if defined(_WIN32)
  std::FILE* F = _fsopen(FileName.c_str(), "rb", _SH_DENYWR);
#else
  std::FILE* F = std::fopen(FileName.c_str(), "rb");
#endif
  if (F == nullptr) throw std::ios_base::failure("Cannot open file \"" + FileName + "\"");
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> Owner(F, &std::fclose);
  std::string Data;
  char Buffer[65536];
  for (std::size_t K; (K = std::fread(Buffer, 1, sizeof Buffer, F)) > 0;) Data.append(Buffer, K);
  if (std::ferror(F)) throw std::ios_base::failure("Cannot read file \"" + FileName + "\"");
  return Data;
}

}  // namespace

void TInteger::LoadFromFile(const std::string& FileName) {
  std::istringstream File(ReadWholeFile(FileName), std::ios::binary);
  char Header[FileHeaderSize];
  if (!File.read(Header, FileHeaderSize) || std::memcmp(Header, FileHeader, FileHeaderSize) != 0)
    RaiseFileError(Op("LoadFromFile"), FileName);
  try {
    LoadFromStream(File);
  } catch (const EHITStreamError&) {
    RaiseFileError(Op("LoadFromFile"), FileName);
  }
}

}  // namespace signature
