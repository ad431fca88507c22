// The RSA unit's start-up registration: the raw RSA cipher "RSA", the key-pair generator "RSA" and
// the "MD5/RSA/PKCS#1" signature engine, in this order.
#pragma once

namespace signature {

// Registers the RSA unit's algorithms. A second call changes nothing: the first class registered
// under a key stays.
void RegisterRSAAlgorithms();

}  // namespace signature
