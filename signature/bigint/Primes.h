// Prime generation: the next probable prime above an integer, optionally in a residue class,
// found by sieving candidates with the small primes and then running strong probable-prime
// (Miller-Rabin) tests to bases the caller chooses.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "signature/bigint/Integers.h"

namespace signature {

// The 3512 primes below 2^15, in increasing order.
extern const std::array<std::uint32_t, 3512> SmallPrimes;

// One strong probable-prime test of the odd integer N > 3 to the small base Base.
bool ISPRP(const TInteger& N, std::uint8_t Base);

// P := the least integer above P that passes the sieve and the tests to every base; with a
// non-zero Residue also congruent to Residue modulo Modulus. No argument checks.
void INextPrime(TInteger& P, std::span<const std::uint8_t> Bases, std::uint8_t Residue, std::uint8_t Modulus);

// INextPrime after checking its arguments: P of at least 16 bits and not negative, bases strictly
// increasing from at least 2, and a residue class that can hold primes. Raises EHITInvalidArg.
void IMakePrime(TInteger& P, std::span<const std::uint8_t> Bases, std::uint8_t Residue, std::uint8_t Modulus);

}  // namespace signature
