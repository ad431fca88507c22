// libFuzzer target: hostile stored forms of the record tree store, both as a raw serialisation and
// as a zlib block. Loading must either succeed or raise EReadError, and a loaded tree must survive a
// save and reload unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "signature/filedb/FileDB.h"

namespace {

class NullDB : public signature::TFileDB {
 public:
  NullDB() : TFileDB(0, 0) {}
  bool WriteData(std::int32_t, std::span<const std::uint8_t>) override { return true; }
  bool ReadData(std::int32_t, std::span<std::uint8_t>) override { return false; }
};

void CheckStable(const NullDB& Db) {
  const auto Once = signature::SerializeFileDBTree(Db.Root());
  NullDB Again;
  Again.LoadFromStream(Once);
  if (signature::SerializeFileDBTree(Again.Root()) != Once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::span<const std::uint8_t> In(Data, Size);
  NullDB Db;
  try {
    Db.LoadFromStream(In);
    CheckStable(Db);
  } catch (const signature::EReadError&) {
    if (Db.Root() != nullptr) std::abort();
  }
  try {
    if (Db.LoadFromBuffer(In)) CheckStable(Db);
  } catch (const signature::EReadError&) {
    if (Db.Root() != nullptr) std::abort();
  }
  return 0;
}
