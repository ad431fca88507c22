/*
 * Maps algorithm names to class references in five process-wide lists. The Register functions
 * derive a key from what GetAlgorithm returns, with or without the provider name in front, and
 * TRegistry::Add stores it; the Find functions hand the caller's key to Lookup as it stands, so it
 * must be built the same way. Both paths compare through SameText. FreeCryptixRegistries drops the
 * lists, and lookups then give nullptr until a family registers again.
 */
#include "signature/registry/AlgorithmRegistry.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace signature {
namespace {

// A plain range test keeps the result independent of the locale and leaves bytes outside A to Z
// unchanged; 'M' (77) becomes 77 - 65 + 97 = 109, 'm'.
char FoldAscii(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

// One family's registry: entries in registration order, searched linearly. Absent (nullptr) until
// the family's first registration and after FreeCryptixRegistries. No lock: registration runs at
// start-up on the only thread, lookups later on the user-interface thread.
template <class ClassRef>
class TRegistry {
 public:
  void Add(std::string Key, ClassRef Class) {
    if (!List_) List_ = std::make_unique<std::vector<Entry>>();
    // Key is moved only after Lookup has finished reading it. With "MD5" stored, adding "md5"
    // finds that entry and leaves the list unchanged.
    if (Lookup(Key) == nullptr) List_->push_back({std::move(Key), Class});
  }
  ClassRef Lookup(std::string_view Key) const {
    if (!List_) return nullptr;
    auto It = std::find_if(List_->begin(), List_->end(), [&](const Entry& E) { return SameText(E.Key, Key); });
    // The class pointer is copied out, so the result does not depend on the vector's storage when
    // the list grows later.
    return It == List_->end() ? nullptr : It->Class;
  }
  void Free() { List_.reset(); }

 private:
  struct Entry {
    std::string Key;
    ClassRef Class;
  };
  std::unique_ptr<std::vector<Entry>> List_;
};

TRegistry<TCipherClass> Ciphers;
TRegistry<TPaddingSchemeClass> PaddingSchemes;
TRegistry<TMessageDigestClass> MessageDigests;
TRegistry<TKeyPairGeneratorClass> KeyPairGenerators;
TRegistry<TSignatureClass> Signatures;

template <class ClassRef>
void RegisterWithProvider(TRegistry<ClassRef>& Registry, std::initializer_list<ClassRef> Classes) {
  for (ClassRef Class : Classes) Registry.Add(std::string(kProviderName) + Class->GetAlgorithm(), Class);
}

template <class ClassRef>
void RegisterByName(TRegistry<ClassRef>& Registry, std::initializer_list<ClassRef> Classes) {
  for (ClassRef Class : Classes) Registry.Add(Class->GetAlgorithm(), Class);
}

}  // namespace

bool SameText(std::string_view A, std::string_view B) {
  // The size test must come first: this std::equal form takes its length from A alone and would
  // read past a shorter B.
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return FoldAscii(X) == FoldAscii(Y); });
}

void RegisterCiphers(std::initializer_list<TCipherClass> Classes) { RegisterWithProvider(Ciphers, Classes); }
void RegisterPaddingSchemes(std::initializer_list<TPaddingSchemeClass> Classes) {
  RegisterByName(PaddingSchemes, Classes);
}
void RegisterMessageDigests(std::initializer_list<TMessageDigestClass> Classes) {
  RegisterWithProvider(MessageDigests, Classes);
}
void RegisterKeyPairGenerators(std::initializer_list<TKeyPairGeneratorClass> Classes) {
  RegisterByName(KeyPairGenerators, Classes);
}
void RegisterSignatures(std::initializer_list<TSignatureClass> Classes) { RegisterWithProvider(Signatures, Classes); }

TCipherClass FindCipherClass(std::string_view Key) { return Ciphers.Lookup(Key); }
TPaddingSchemeClass FindPaddingSchemeClass(std::string_view Key) { return PaddingSchemes.Lookup(Key); }
TMessageDigestClass FindMessageDigestClass(std::string_view Key) { return MessageDigests.Lookup(Key); }
TSignatureClass FindSignatureClass(std::string_view Key) { return Signatures.Lookup(Key); }

void FreeCryptixRegistries() {
  Ciphers.Free();
  PaddingSchemes.Free();
  MessageDigests.Free();
  KeyPairGenerators.Free();
  Signatures.Free();
}

}  // namespace signature
