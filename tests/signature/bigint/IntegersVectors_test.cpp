// The arithmetic against the independent vector file tests/data/bigint_vectors.txt: the oracle
// of the Win32 run, where GMP is not at hand (natively GMP checks the same operations live).
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/signature/TestData.h"
#include "tests/signature/bigint/BigIntTestSupport.h"

namespace signature::test {
namespace {

struct VectorCase {
  std::string Op;
  std::vector<std::string> Args, Results;
};

std::vector<VectorCase> LoadCases() {
  std::vector<VectorCase> Cases;
  for (const std::string& Line : ReadCaseLines("bigint_vectors.txt")) {
    std::istringstream In(Line);
    VectorCase C;
    In >> C.Op;
    bool AfterEquals = false;
    for (std::string Word; In >> Word;) {
      if (Word == "=")
        AfterEquals = true;
      else
        (AfterEquals ? C.Results : C.Args).push_back(Word);
    }
    Cases.push_back(C);
  }
  return Cases;
}

TInteger FromHex(const std::string& Text) {
  TInteger A;
  SetHex(A, Text);
  return A;
}

// The operation's results as texts in the file's form.
std::vector<std::string> Compute(const VectorCase& C) {
  TInteger A = FromHex(C.Args[0]);
  if (C.Op == "decimal") return {IStr(A, 10, 0, false, false)};
  if (C.Op == "sqr") {
    IMul(A, A);
    return {Hex(A)};
  }
  TInteger B = FromHex(C.Args[1]);
  if (C.Op == "add") IAdd(A, B);
  if (C.Op == "sub") ISub(A, B);
  if (C.Op == "mul") IMul(A, B);
  if (C.Op == "remdiv" || C.Op == "moddiv") {
    (C.Op == "remdiv" ? IRemDiv : IModDiv)(A, B);
    return {Hex(A), Hex(B)};
  }
  if (C.Op == "invmod") return {IInvMod(A, B) ? Hex(A) : "none"};
  if (C.Op == "powmod") {
    TInteger M = FromHex(C.Args[2]);
    IPowMod(A, B, M);
  }
  return {Hex(A)};
}

TEST(IntegersVectors, AgreeWithIndependentResults) {
  const auto Cases = LoadCases();
  ASSERT_FALSE(Cases.empty());
  for (const VectorCase& C : Cases) {
    const auto Got = Compute(C);
    ASSERT_EQ(Got, C.Results) << C.Op << " " << C.Args[0].substr(0, 40) << "...";
  }
}

}  // namespace
}  // namespace signature::test
