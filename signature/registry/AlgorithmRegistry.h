// Algorithm registry of the cipher library: five name-keyed lists of algorithm classes (ciphers and
// cipher modes, padding schemes, message digests, key-pair generators, signatures). A caller asks a
// family's GetInstance for a name and a provider and gets a new instance of the registered class.
// Keys compare without regard to ASCII letter case; the first class registered under a key wins.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace signature {

class TCipher;
class TPaddingScheme;
class TMessageDigest;
class TKeyPairGenerator;
class TSignature;

// The one provider of every cipher, digest and signature class.
inline constexpr std::string_view kProviderName = "Tessarine";

// A class reference: the class-level algorithm name and the virtual constructor of one concrete
// algorithm class of the family Family, whose constructor takes CreateArgs.
template <class Family, class... CreateArgs>
struct TAlgorithmClass {
  std::string (*GetAlgorithm)();
  std::unique_ptr<Family> (*Create)(CreateArgs...);
};

using TCipherClass = const TAlgorithmClass<TCipher, bool>*;  // Create (ImplBuffering)
using TPaddingSchemeClass = const TAlgorithmClass<TPaddingScheme, const std::string&>*;  // Create (Algorithm)
using TMessageDigestClass = const TAlgorithmClass<TMessageDigest>*;
using TKeyPairGeneratorClass = const TAlgorithmClass<TKeyPairGenerator>*;
using TSignatureClass = const TAlgorithmClass<TSignature>*;

// The class reference of Concrete in its family: ClassOf<TMD5, TMessageDigest>, or
// ClassOf<TDes, TCipher, bool> for a family whose constructor takes arguments.
template <class Concrete, class Family, class... CreateArgs>
inline constexpr TAlgorithmClass<Family, CreateArgs...> ClassOf{
    &Concrete::GetAlgorithm,
    [](CreateArgs... Args) -> std::unique_ptr<Family> { return std::make_unique<Concrete>(Args...); }};

// Registration: for each class in list order, append (key, class) unless an entry with that key
// exists already (letter case aside); a duplicate is skipped silently. Ciphers, digests and
// signatures are keyed by the provider name followed directly by the algorithm name, padding
// schemes and key-pair generators by the algorithm name alone.
void RegisterCiphers(std::initializer_list<TCipherClass> Classes);
void RegisterPaddingSchemes(std::initializer_list<TPaddingSchemeClass> Classes);
void RegisterMessageDigests(std::initializer_list<TMessageDigestClass> Classes);
void RegisterKeyPairGenerators(std::initializer_list<TKeyPairGeneratorClass> Classes);
void RegisterSignatures(std::initializer_list<TSignatureClass> Classes);

// Lookup by complete key (already prefixed with the provider where the family uses one): the first
// entry whose key equals Key without regard to case, or nullptr. Never raises.
TCipherClass FindCipherClass(std::string_view Key);
TPaddingSchemeClass FindPaddingSchemeClass(std::string_view Key);
TMessageDigestClass FindMessageDigestClass(std::string_view Key);
TSignatureClass FindSignatureClass(std::string_view Key);

// The cipher library's shutdown: frees the cipher, padding-scheme, message-digest, key-pair-generator
// and signature registries, in this order. A later registration starts a family afresh.
void FreeCryptixRegistries();

// Whole-string comparison that folds ASCII letters only (all registered names are plain ASCII).
bool SameText(std::string_view A, std::string_view B);

}  // namespace signature
