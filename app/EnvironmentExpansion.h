// Expansion of "%NAME%" references in a folder path read from the registry, as the uninstall
// clean-up expands the profiles folder. No Windows calls: the variables come from a lookup.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace app {

// Values of environment variables by name; an undefined variable gives the empty text.
using TEnvironmentLookup = std::function<std::string(const std::string& Name)>;

// At most this many references are replaced, and the text never grows past kMaxExpandedLength:
// a value that holds "%" itself could otherwise make the expansion go on without end.
inline constexpr int kMaxExpansionRounds = 64;
inline constexpr std::size_t kMaxExpandedLength = 32767;

// Repeatedly takes the first "%" and the next "%" after it, looks up the name between them and
// replaces every "%NAME%" of the text (case-sensitive) by its value, starting again from the
// beginning, until fewer than two "%" remain. Empty when the bounds above are reached: the text
// is then no path to trust.
std::optional<std::string> ExpandEnvironmentReferences(std::string Text, const TEnvironmentLookup& Lookup);

}  // namespace app
