// The enumerations and event types of TSetup's published surface, shared with its wizard frame:
// pages and page sets, restart options, image kinds, wizard buttons, and the events' signatures.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "classlib/Component.h"
#include "foundation/EnumSet.h"
#include "foundation/StringList.h"

namespace classlib {
class TImage;
class TStaticText;
}  // namespace classlib

namespace engine {

enum TSetupPage : int { spWelcome, spLicense, spSelectFolder, spStyle, spInstall, spFinish };

// A set of wizard pages, one bit per page in page order.
using TSetupPageSet = foundation::TEnumSet<TSetupPage>;

enum TRebootOption : int { roDependOption, roDependForce, roOption, roForce };
enum TBitmpKind : int { ikBanner, ikContent, ikFooter };
// The wizard button of a click.
enum TButtonStatus : int { bsNext, bsPrevious, bsCancel, bsFinish };
// Message-box kinds the engine shows at start-up.
enum TSetupMessageKind : int { mkError, mkRestartPending };

using foundation::TObject;
using TAfterDeleteEvent =
    std::function<void(TObject* Sender, int CmdID, const std::string& TarName, bool IsDirectory)>;
using TAfterCopyEvent = std::function<void(TObject* Sender, int CmdID, const std::string& FileName)>;
using TBeforeCopyEvent = std::function<void(TObject* Sender, int CmdID, std::string& FileName, bool& CanExec)>;
using TAfterRunEvent =
    std::function<void(TObject* Sender, int CmdID, const std::string& RunCommand, int ExitCode)>;
using TBeforeRunEvent = std::function<void(TObject* Sender, int CmdID, std::string& RunCommand, bool& CanExec)>;
using TBeforeExecuteEvent = std::function<void(TObject* Sender, int CmdID, bool& CanExec)>;
using TGetStatusEvent = std::function<void(TObject* Sender, int CmdID, std::string& Status)>;
using TDoneEvent = classlib::TNotifyEvent;
using TErrorEvent = std::function<void(TObject* Sender, int CmdID, int SetupMode, int ErrorCode)>;
using TGetVersionEvent = std::function<void(TObject* Sender, std::string& Version)>;
using TGetInstallDirEvent = std::function<void(TObject* Sender, std::string& InstallDir)>;
using TBeforeCopySetupEvent = std::function<void(TObject* Sender, const std::uint8_t* Data, int Length)>;
using TGetDescriptionEvent =
    std::function<void(TObject* Sender, const std::string& PageName, classlib::TStaticText* Desc)>;
using TBeforePageChangeEvent = std::function<void(TObject* Sender, const std::string& FromPage,
                                                  const std::string& ToPage, bool& CanChange)>;
using TGetImageEvent = std::function<void(TObject* Sender, const std::string& PageName, TBitmpKind Kind,
                                          classlib::TImage*& Image)>;
using TAfterPageChangeEvent =
    std::function<void(TObject* Sender, const std::string& FromPage, const std::string& ToPage)>;
// The frame's licence event, which TSetup publishes as OnGetLicense.
using TBeforeGetTextsEvent = std::function<void(TObject* Sender, foundation::TStringList& Texts)>;
using TOnBtnClickEvent = std::function<void(TObject* Sender, TButtonStatus Button, const std::string& PageName,
                                            std::string& TargetPageName)>;

}  // namespace engine
