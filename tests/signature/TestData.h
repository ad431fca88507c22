// Locating and reading the vector files under tests/data/ from the signature tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace signature::test {

inline std::string DataPath(const std::string& Name) { return std::string(SETUP_TEST_DATA_DIR) + "/" + Name; }

// The lines of a vector file that are neither empty nor comments ("#").
inline std::vector<std::string> ReadCaseLines(const std::string& Name) {
  std::ifstream In(DataPath(Name));
  if (!In) throw std::runtime_error("cannot open " + DataPath(Name));
  std::vector<std::string> Lines;
  for (std::string Line; std::getline(In, Line);) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (!Line.empty() && Line[0] != '#') Lines.push_back(Line);
  }
  return Lines;
}

inline std::string Hex(const std::vector<std::uint8_t>& Bytes) {
  static const char* Digits = "0123456789abcdef";
  std::string S;
  for (std::uint8_t B : Bytes) {
    S += Digits[B >> 4];
    S += Digits[B & 15];
  }
  return S;
}

inline std::vector<std::uint8_t> Bytes(const std::string& S) { return {S.begin(), S.end()}; }

// The message of the exception Call raises, or "(no exception)".
template <class T>
std::string ErrorText(T&& Call) {
  try {
    Call();
  } catch (const std::exception& E) {
    return E.what();
  }
  return "(no exception)";
}

}  // namespace signature::test
