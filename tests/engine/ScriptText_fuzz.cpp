// libFuzzer target for the script text rules: any input is parsed and expanded without fault,
// the line read once for every mode is the line each mode parses, expansion always ends and
// never grows a text without macros, and version comparison is antisymmetric for non-empty
// versions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ScriptText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 6;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const engine::TScriptAction once = engine::InterpretScriptLine(text);
  for (bool upgrading : {false, true}) {
    const engine::TScriptLine line = engine::ParseScriptLine(text, upgrading);
    if (!line.TooShort && !line.PrefixSkip && !text.ends_with(line.Args) && line.Command != engine::scNone)
      std::abort();  // the arguments are always the tail of the line
    const engine::TScriptLine read = once.In(upgrading);
    if (read.TooShort != line.TooShort || read.PrefixSkip != line.PrefixSkip) std::abort();
    if (!line.TooShort && !line.PrefixSkip &&
        (read.Command != line.Command || read.Args != line.Args || read.HasPrefix != line.HasPrefix ||
         read.PrefixPatterns != line.PrefixPatterns || read.PrefixMode != line.PrefixMode))
      std::abort();
  }
  if (engine::ExpandModeGroups(text, mode).size() > text.size()) std::abort();

  engine::TMacroTable table;
  table.SetBuiltIn(engine::bmInstallDir, "C:\\P");
  (void)table.Add("{A}", "[x;y]{InstallDir}");
  (void)table.Expand(text);

  const std::size_t cut = text.find('|');
  if (cut != std::string_view::npos) {
    const std::string_view a = text.substr(0, cut), b = text.substr(cut + 1);
    if (!a.empty() && !b.empty()) {
      const int ab = engine::CompareVersions(a, b), ba = engine::CompareVersions(b, a);
      if ((ab > 0) - (ab < 0) != -((ba > 0) - (ba < 0))) std::abort();
    }
  }
  (void)engine::SplitCommandLine(text);
  return 0;
}
