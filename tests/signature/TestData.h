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

// The bytes of a hex string of even length; "-" stands for no bytes.
inline std::vector<std::uint8_t> CaseBytes(const std::string& S) {
  if (S == "-") return {};
  if (S.size() % 2 != 0) throw std::runtime_error("odd hex length: " + S);
  std::vector<std::uint8_t> Out;
  for (std::size_t I = 0; I < S.size(); I += 2)
    Out.push_back(static_cast<std::uint8_t>(std::stoul(S.substr(I, 2), nullptr, 16)));
  return Out;
}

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
