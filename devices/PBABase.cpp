/*
 * Binds the names of the pre-boot store's entry points to one library object, which is created at
 * the first call and shared by all callers.
 */
#include "devices/PBABase.h"

#include <array>

namespace devices {
namespace {
constexpr std::array<const char*, PbaEntryCount> kPbaNames{
    "PBAEnable",         "PBADisable",        "PBAGetStatus",         "PBAAddTemplate",
    "PBADeleteTemplate", "PBADeleteAllTemplates", "PBAGetTemplate",   "PBAGetCredentials",
    "PBAUpdateTemplate", "PBAUpdateCredentials", "PBAConvertTemplate"};
}  // namespace

VendorLibrary& PbaLibrary() {
  static VendorLibrary library(L"ATSC70PBA.dll", kPbaNames);
  return library;
}

}  // namespace devices
