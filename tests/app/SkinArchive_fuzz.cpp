// libFuzzer target: the skin archive's parser on any bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/SkinArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  app::ParseSkinArchive(std::as_bytes(std::span(data, size)));
  return 0;
}
