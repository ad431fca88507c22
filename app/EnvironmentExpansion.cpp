/*
 * Replaces one name at a time and searches again from the start, so references inside a looked-up
 * value are expanded too.
 */
#include "app/EnvironmentExpansion.h"

#include "foundation/StrLib.h"

namespace app {

std::optional<std::string> ExpandEnvironmentReferences(std::string Text, const TEnvironmentLookup& Lookup) {
  for (int round = 0;; ++round) {
    const std::size_t first = Text.find('%');
    const std::size_t next = first == std::string::npos ? first : Text.find('%', first + 1);
    if (next == std::string::npos) return Text;
    if (round == kMaxExpansionRounds) return std::nullopt;
    // For "%%" the name is empty and is looked up like the others.
    const std::string name = Text.substr(first + 1, next - first - 1);
    Text = foundation::ReplaceAll("%" + name + "%", Lookup(name), Text);
    if (Text.size() > kMaxExpandedLength) return std::nullopt;
  }
}

}  // namespace app
