// The RSA unit's start-up registration: the "MD5/RSA/PKCS#1" signature engine.
#pragma once

namespace signature {

// Registers the RSA unit's algorithms. A second call changes nothing: the first class registered
// under a key stays.
void RegisterRSAAlgorithms();

}  // namespace signature
