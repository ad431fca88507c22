// The suite's ten component installer units as data: the macros each unit sets, its install
// script (lines exact, macros unexpanded) and its file table (names and sizes in package order).
// Each table exists once, here; the setup program registers them and the package builder lays
// "Setup.bin" out from them, so the two can never disagree. No Windows calls: builds natively.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Where the value of a unit's macro comes from.
enum class TMacroSource {
  Text,             // the program's string table, by id, in the language the system picks
  Literal,          // the text given with the macro
  MakerName,        // the product constant of the maker
  ProductFullName,  // the product constant of the full product name
  SetupFileName,    // the file-name part of the running program's path
  HelpFileName,     // the Online Help file of the user's language (see OnlineHelp.h)
  System64,         // the Windows system folder
};

struct TUnitMacro {
  std::string_view Name;  // "{" text "}"
  TMacroSource Source;
  int TextId = 0;                 // Source Text
  std::string_view Literal = {};  // Source Literal
};

// One file of a component's file table: its name in the package and its size in bytes.
struct TSuiteFile {
  std::string_view Name;
  std::int32_t Size;
};

struct TComponentUnit {
  std::string_view Name;                    // the unit's name
  std::span<const TUnitMacro> Macros;       // set in this order before the registration
  std::span<const std::string_view> Lines;  // the install script, in order
  std::span<const TSuiteFile> Files;        // in the order of their bytes in "Setup.bin"
};

extern const TComponentUnit FPDriverSetupLib;
extern const TComponentUnit VovSysSetupLib;
extern const TComponentUnit VovSysSetupLib2;
extern const TComponentUnit CompPtcSetupLib;
extern const TComponentUnit PwdBankSetupLib;
extern const TComponentUnit FPLaunchSetupLib;
extern const TComponentUnit HelpSetupLib;
extern const TComponentUnit HelpSetupLib2;
extern const TComponentUnit SKAPISetupLib;
extern const TComponentUnit TPMSetupLib;

// The ten units in registration order: the order of the script lines and of the files in
// "Setup.bin". The one list of the units: the program registers them from it.
inline constexpr std::array kSuiteComponents{
    &FPDriverSetupLib, &VovSysSetupLib, &VovSysSetupLib2, &CompPtcSetupLib, &PwdBankSetupLib,
    &FPLaunchSetupLib, &HelpSetupLib,   &HelpSetupLib2,   &SKAPISetupLib,   &TPMSetupLib};
inline constexpr int kSuiteComponentCount = static_cast<int>(kSuiteComponents.size());
constexpr const std::array<const TComponentUnit*, kSuiteComponentCount>& SuiteComponents() {
  return kSuiteComponents;
}

// Every file of the ten tables in package order: the layout of "Setup.bin".
std::vector<TSuiteFile> SuitePackageFiles();

// The exact size of "Setup.bin": the sum of all file sizes (checked against the tables when they
// are compiled).
inline constexpr std::uint32_t kSuitePackageSize = 54'758'315;

// A unit's tables in the form TSetup.RegisterComponent takes them.
struct TComponentTables {
  std::vector<std::string> Lines;
  std::vector<std::string> FileNames;
  std::vector<std::int32_t> Sizes;
  std::vector<std::string> NativeFiles;  // the files that go to the 64-bit system folder
};
TComponentTables ComponentTables(const TComponentUnit& Unit);

// True for a package file that a line copies to the 64-bit system folder ({System64}); letter
// case ignored, as the package's names compare. Such a file's copy and removal need the WOW64
// file-system redirection off.
bool IsSystem64File(std::string_view FileName);

// Status texts of the scripts' "STS:" lines that the units' status hooks act on. They are not
// macros: no unit sets them, so they reach the hooks as written.
inline constexpr std::string_view kStatusInstallCompPtc = "{INSTALLCompPtc}";
inline constexpr std::string_view kStatusUninstallPwdBank = "{UNINSTALLPwdBankFPAP}";
inline constexpr std::string_view kStatusUninstallFPLaunch = "{UNINSTALLFPLaunch}";
inline constexpr std::string_view kStatusInstallVovSys = "{INSTALLVovSys}";

}  // namespace app
