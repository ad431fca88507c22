#include "app/components/ComponentRegistration.h"

#include <windows.h>

#include "app/ProductConstants.h"
#include "app/ProgramPath.h"
#include "app/components/OnlineHelp.h"
#include "engine/EngineTexts.h"
#include "foundation/WinLib.h"

namespace app {

bool RegisterComponentUnit(engine::TSetup& Setup, const TComponentUnit& Unit) {
  // A refused name is one an earlier unit set, with the same value: the refusal loses nothing.
  for (const TUnitMacro& macro : Unit.Macros) Setup.Script().SetMacro(std::string(macro.Name), UnitMacroValue(macro));
  const TComponentTables tables = ComponentTables(Unit);
  return Setup.RegisterComponent(tables.Lines, tables.FileNames, tables.Sizes, tables.NativeFiles);
}

std::string UnitMacroValue(const TUnitMacro& Macro) {
  switch (Macro.Source) {
    case TMacroSource::Text:
      return engine::LoadEngineText(Macro.TextId);
    case TMacroSource::Literal:
      return std::string(Macro.Literal);
    case TMacroSource::MakerName:
      return MakerName();
    case TMacroSource::ProductFullName:
      return ProductFullName();
    case TMacroSource::SetupFileName:
      return ProgramFileName();
    case TMacroSource::HelpFileName:
      return OnlineHelpFileName(foundation::GetUserLanguageName());
    case TMacroSource::System64:
      // GetSystemDirectory names the 64-bit system folder whatever the thread's WOW64 file-system
      // redirection: the copies into it switch the redirection off around themselves only.
      return foundation::GetSystemDir();
  }
  // Reached only when Source holds none of the values above; the macro then stands for an empty
  // text.
  return {};
}

}  // namespace app
