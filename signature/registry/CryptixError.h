// The cipher library's general exception: every error of the registry, digests, keys, signatures
// and ciphers is raised as ECryptix carrying only its message text.
#pragma once

#include <stdexcept>

namespace signature {

class ECryptix : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace signature
