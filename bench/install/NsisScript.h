// An NSIS installer script (makensis, NSIS 3) that does the work of an install plan, and whose
// uninstaller does the work of the matching uninstall plan: the same files to the same places,
// stored without compression, the same registry values and shared-library counts, the same
// shortcuts and programs. No Windows calls: builds natively too.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "bench/install/InstallPlan.h"

namespace bench {

struct TNsisSources {
  std::string PackageFiles;  // folder (as makensis sees it) holding every package file by name
  std::string ProgramDir;    // folder holding setup.exe, "Setup.bin", "CustomRes.dll" and "doc"
  std::string LicenseFile;   // the text of the wizard's licence page
  std::string OutFile;       // the installer makensis writes
  std::string Uninstaller;   // where the installer writes its uninstaller (a full Windows path)
  std::string Name;          // the wizard's product name
};

// The multi-strings a plan adds to or removes from, by "root\key\name", with their items before
// the install: NSIS writes a multi-string whole, so the script holds each state it writes.
using TMultiStrings = std::map<std::string, std::vector<std::string>>;
std::string MultiStringId(const TPlanOp& Op);

std::string NsisScript(const std::vector<TPlanOp>& Install, const std::vector<TPlanOp>& Uninstall,
                       const TNsisSources& Sources, const TMultiStrings& Before);

}  // namespace bench
