#include "app/components/SuiteScripts.h"

#include <variant>

#include "engine/ScriptText.h"
#include "foundation/StrLib.h"
#include "resources/TextIds.h"

namespace app {

namespace {

// Stores only the id of the text. The text itself is loaded when the macro is registered, so the
// table can stay constant while the value follows the program's string table.
constexpr TUnitMacro Text(std::string_view Name, int Id) { return {Name, TMacroSource::Text, Id}; }
// The 0 only fills the text id's place so that Value lands in the field after it; UnitMacroValue
// reads the id for Text macros alone.
constexpr TUnitMacro Literal(std::string_view Name, std::string_view Value) {
  return {Name, TMacroSource::Literal, 0, Value};
}
// For values known only at run time: the source alone decides, and the id and the literal keep
// their defaults.
constexpr TUnitMacro From(std::string_view Name, TMacroSource Source) { return {Name, Source}; }

}  // namespace

// The lines and file tables below are the suite's data, kept exactly, including what looks
// odd: the driver unit copies ATSC70PBA.dll both plainly and as a counted shared file, the file
// table holds AFPUni.sys although no line installs it, the RunOnce value is named by the macro
// {VovSysInitRegName} that no unit sets (so the name keeps its braces), the TPM line has no switch
// for modes other than installing and uninstalling, and repeated lines of the second system and
// help units run again over the first ones' results. Units that set a macro an earlier unit set
// already give it the same value; the engine keeps the first.

// One row per line, as the suite's tables give them.
// clang-format off

// FPDriverSetupLib: the sensor vendor's navigation tool, pre-boot-authentication libraries and INT15
// driver, and the navigation defaults.
constexpr std::array<std::string_view, 23> kFPDriverSetupLibLines{
    R"(CPY:VIZudOda.exe {InstallDir}\VIZudOda.exe)",
    R"(CPY:Int15DriverSetup.exe {InstallDir}\Int15DriverSetup.exe)",
    R"(CPY:ATSC70PBA.dll {System}\ATSC70PBA.dll)",
    R"(DLL:ATSC70PBA.dll {System}\ATSC70PBA.dll)",
    R"(DLL:PBAGUI.dll {System}\PBAGUI.dll)",
    R"(DLL:INT15.dll {InstallDir}\INT15.dll)",
    R"(REG:HKEY_CURRENT_USER\SOFTWARE\Authentec\AT75\Navigation,NavigationMode,2,3)",
    R"(REG:HKEY_CURRENT_USER\SOFTWARE\Authentec\AT75\Navigation,MotionSensitivity,2,50)",
    R"(REG:HKEY_CURRENT_USER\SOFTWARE\Authentec\AT75\Navigation,KeyRepeatDelay,2,0)",
    R"(REG:HKEY_CURRENT_USER\SOFTWARE\Authentec\AT75\Navigation,NavSecondMode,2,0)",
    R"(REG:HKEY_CURRENT_USER\Software\Authentec\AT75\Navigation\Default,KeyRepeatDelay,2,0)",
    R"(REG:HKEY_CURRENT_USER\Software\Authentec\AT75\Navigation\Default,MotionSensitivity,2,50)",
    R"(REG:HKEY_CURRENT_USER\Software\Authentec\AT75\Navigation\Page up/Page down mode,MotionSensitivity,2,5)",
    R"(REG:HKEY_CURRENT_USER\Software\Authentec\AT75\Navigation\Page up/Page down mode,KeyRepeatDelay,2,0)",
    R"(REG:HKEY_CURRENT_USER\Software\Authentec\AT75\Navigation\Scrolling mode,KeyRepeatDelay,2,0)",
    R"(REG:HKEY_CURRENT_USER\Software\Authentec\AT75\Navigation\Scrolling mode,MotionSensitivity,2,50)",
    R"(REG:HKEY_CURRENT_USER\Software\Authentec\AT75\Navigation\Slow scrolling mode,KeyRepeatDelay,2,0)",
    R"(REG:HKEY_CURRENT_USER\Software\Authentec\AT75\Navigation\Slow scrolling mode,MotionSensitivity,2,50)",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Authentec\AT75\Navigation\,NavigationMode,2,2)",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Authentec\AT75\Navigation\,TrayIconMode,2,0)",
    R"(STS:{INSTALLDrivers})",
    R"(DLL:INT15.sys {InstallDir}\INT15.sys)",
    R"(CPY:DemoAPI.dll {System}\DemoAPI.dll)",
};
// The row int15.sys belongs to the script line that writes INT15.sys, so matching a line with its
// row has to ignore case.
constexpr std::array<TSuiteFile, 7> kFPDriverSetupLibFiles{{
    {"ATSC70PBA.dll", 208'896},
    {"VIZudOda.exe", 1'146'880},
    {"DemoAPI.dll", 708'096},
    {"INT15.dll", 81'920},
    {"int15.sys", 69'632},
    {"Int15DriverSetup.exe", 400'711},
    {"PBAGUI.dll", 189'952},
}};

// The empty braces are the macro list. The paths in this unit's lines need just {InstallDir} and
// {System}, which no unit here sets.
constexpr TComponentUnit FPDriverSetupLib{"FPDriverSetupLib", {}, kFPDriverSetupLibLines, kFPDriverSetupLibFiles};

// VovSysSetupLib: the suite's wizards, their start entries and the product key.
constexpr std::array<TUnitMacro, 11> kVovSysSetupLibMacros{{
    Text("{FirstWzd}", IDS_SYSTEM_WIZARD),
    Text("{ShowVovWzd}", IDS_SHOW_TRAY_ICON),
    Text("{UninstallAP}", IDS_UNINSTALL_SHORTCUT),
    Literal("{FirstWzd.exe}", "FirstWzd.exe"),
    Literal("{VovWzd.exe}", "VovWzd.exe"),
    Literal("{VovSysInit.exe}", "SysInit.exe"),
    From("{AllProgramsFolderL1}", TMacroSource::MakerName),
    From("{AllProgramsFolderL2}", TMacroSource::ProductFullName),
    From("{Setup.exe}", TMacroSource::SetupFileName),
    Literal("{RegRoot}", R"(SOFTWARE\Ysel\Senkora KX5100)"),
    Literal("{VovWzdRegName}", "ZVovWzdSenkora KX5100"),
}};
// The installed name can differ from the packaged one: {VovSysInit.exe} stands for SysInit.exe, so
// VovSysInit.exe arrives as SysInit.exe. VovSysStatus looks for the process VovWzd.exe when
// uninstalling, so the value of {VovWzd.exe} has to agree with it. The raw strings let a row hold
// quotes and backslashes as they are, but a closing parenthesis followed by a quote would end the
// row early. The status line stands last because its hook copies a library into the install
// folder, which has to exist by then.
constexpr std::array<std::string_view, 12> kVovSysSetupLibLines{
    R"(DIR:{InstallDir})",
    R"(CPY:FirstWzd.exe {InstallDir}\{FirstWzd.exe})",
    R"(CPY:VovWzd.exe {InstallDir}\{VovWzd.exe})",
    R"(CPY:VovSysInit.exe {InstallDir}\{VovSysInit.exe})",
    R"(DIR:{COMMON_PROGRAMS}\{AllProgramsFolderL1})",
    R"(DIR:{COMMON_PROGRAMS}\{AllProgramsFolderL1}\{AllProgramsFolderL2})",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\RunOnce,{VovSysInitRegName},1,"{InstallDir}\{VovSysInit.exe}")",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run,{VovWzdRegName},1,"{InstallDir}\{VovWzd.exe}" show)",
    R"(REG:HKEY_LOCAL_MACHINE\{RegRoot})",
    R"(REG:HKEY_LOCAL_MACHINE\{RegRoot},RootDir,1,{InstallDir})",
    R"(REG:HKEY_LOCAL_MACHINE\{RegRoot},Version,1,{Version})",
    R"(STS:{INSTALLVovSys})",
};
// These are package names: VovSysInit.exe is listed here although it is called SysInit.exe once
// installed.
constexpr std::array<TSuiteFile, 4> kVovSysSetupLibFiles{{
    {"AFPUni.sys", 46'848},
    {"FirstWzd.exe", 5'436'928},
    {"VovSysInit.exe", 1'573'376},
    {"VovWzd.exe", 3'588'096},
}};

// The values run in the order name, macros, lines, files. The unit refers to the tables above by
// arrays that live as long as the program, so it can be passed on by address.
constexpr TComponentUnit VovSysSetupLib{"VovSysSetupLib", kVovSysSetupLibMacros, kVovSysSetupLibLines, kVovSysSetupLibFiles};

// VovSysSetupLib2: settings, backup, restore and about programs with their shortcuts.
constexpr std::array<TUnitMacro, 14> kVovSysSetupLib2Macros{{
    Text("{SysSet}", IDS_SYSTEM_SETTINGS),
    Text("{Backup}", IDS_BACKUP_USER_DATA),
    Text("{Restore}", IDS_RESTORE_USER_DATA),
    Text("{About}", IDS_ABOUT),
    Text("{UninstallAP}", IDS_UNINSTALL_SHORTCUT),
    Literal("{SysSet.exe}", "SysSet.exe"),
    Literal("{Backup.exe}", "Backup.exe"),
    Literal("{Restore.exe}", "Restore.exe"),
    Literal("{About.exe}", "About.exe"),
    From("{AllProgramsFolderL1}", TMacroSource::MakerName),
    From("{AllProgramsFolderL2}", TMacroSource::ProductFullName),
    Text("{ProductSysFolder}", IDS_SYSTEM_FOLDER),
    From("{Setup.exe}", TMacroSource::SetupFileName),
    Literal("{RegRoot}", R"(SOFTWARE\Ysel\Senkora KX5100)"),
}};
// In the shortcut lines the commas count: the uninstall shortcut has /u where the other two leave
// the field empty, and dropping that empty field would shift the ones after it. The closing status
// line is the same as the first system unit's, so VovSysStatus acts twice in one run. When
// installing, its copy refuses to overwrite, so the second pass leaves the library of the first in
// place.
constexpr std::array<std::string_view, 14> kVovSysSetupLib2Lines{
    R"(DIR:{InstallDir})",
    R"(CPY:SysSet.exe {InstallDir}\{SysSet.exe})",
    R"(CPY:Backup.exe {InstallDir}\{Backup.exe})",
    R"(CPY:Restore.exe {InstallDir}\{Restore.exe})",
    R"(CPY:About.exe {InstallDir}\{About.exe})",
    R"(DIR:{COMMON_PROGRAMS}\{AllProgramsFolderL1})",
    R"(DIR:{COMMON_PROGRAMS}\{AllProgramsFolderL1}\{AllProgramsFolderL2})",
    R"(SCT:{COMMON_PROGRAMS}\{AllProgramsFolderL1}\{AllProgramsFolderL2},{SysSet},{InstallDir}\{SysSet.exe},,{InstallDir},{InstallDir}\{SysSet.exe},0)",
    R"(SCT:{COMMON_PROGRAMS}\{AllProgramsFolderL1}\{AllProgramsFolderL2},{UninstallAP},{InstallDir}\{Setup.exe},/u,{InstallDir},{InstallDir}\{Setup.exe},0)",
    R"(SCT:{COMMON_PROGRAMS}\{AllProgramsFolderL1}\{AllProgramsFolderL2},{About},{InstallDir}\{About.exe},,{InstallDir},{InstallDir}\{About.exe},0)",
    R"(REG:HKEY_LOCAL_MACHINE\{RegRoot})",
    R"(REG:HKEY_LOCAL_MACHINE\{RegRoot},RootDir,1,{InstallDir})",
    R"(REG:HKEY_LOCAL_MACHINE\{RegRoot},Version,1,{Version})",
    R"(STS:{INSTALLVovSys})",
};
constexpr std::array<TSuiteFile, 4> kVovSysSetupLib2Files{{
    {"About.exe", 2'361'344},
    {"Backup.exe", 3'154'432},
    {"Restore.exe", 3'150'336},
    {"SysSet.exe", 5'240'832},
}};

// Several macros are also set by VovSysSetupLib, {RegRoot} among them. A new value has to go into
// both lists, since a change here alone would be refused in favour of the earlier one.
constexpr TComponentUnit VovSysSetupLib2{"VovSysSetupLib2", kVovSysSetupLib2Macros, kVovSysSetupLib2Lines, kVovSysSetupLib2Files};

// CompPtcSetupLib: logon library, Winlogon notification library, password filter.
constexpr std::array<TUnitMacro, 7> kCompPtcSetupLibMacros{{
    Literal("{CompPtc.dll}", "CompPtc.dll"),
    Literal("{WinNotify}", "AWinNotifySenkora KX5100"),
    Literal("{WinNotify.dll}", "WinNotify.dll"),
    Literal("{PwdFilter}", "PwdFilter"),
    Literal("{PwdFilter.dll}", "PwdFilter.dll"),
    Literal("{ShlCmd.exe}", "ShlCmd.exe"),
    Literal("{Pwdf.exe}", "PWdf.exe"),  // capital W, as the suite names the installed file
}};
// The condition after the @ selects Windows versions, and a tilde turns it round. On 32-bit Vista
// both of the first two lines apply and write the same target, so CompPtcV.dll has to come second
// to be the one that stays; on the 64-bit systems only the third applies. The shared target name
// lets the Winlogon value and CompPtcStatus use CompPtc.dll whichever variant was copied. The
// status line follows the copies because its hook registers the installed file. The event values
// under Notify name functions that WinNotify.dll has to export, and {PwdFilter} has no extension
// because Windows expects notification packages without one.
constexpr std::array<std::string_view, 25> kCompPtcSetupLibLines{
    R"(CPY@~WinXP64;WINVISTA64:CompPtc.dll {InstallDir}\{CompPtc.dll})",
    R"(CPY@WINVISTA:CompPtcV.dll {InstallDir}\{CompPtc.dll})",
    R"(CPY@WinXP64;WINVISTA64:CompPtcV64.dll {InstallDir}\{CompPtc.dll})",
    R"(CPY:biologon.dll {System}\biologon.dll)",
    R"(CPY@~WinXP64;WINVISTA64:PwdFilter.dll {InstallDir}\{PwdFilter.dll})",
    R"(CPY@WinXP64;WINVISTA64:PwdFilterV64.dll {InstallDir}\{PwdFilter.dll})",
    R"(CPY:CompPtcVUI.exe {InstallDir}\CompPtcVUI.exe)",
    R"(CPY:Pwdf.exe {InstallDir}\{Pwdf.exe})",
    R"(DLL:ShlCmd.exe {System}\{ShlCmd.exe})",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon,GINADLL,1,{InstallDir}\{CompPtc.dll})",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},Asynchronous,2,0)",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},DllName,1,{InstallDir}\{WinNotify.dll})",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},Impersonate,2,0)",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},Logon,1,WlxLogonEvent)",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},Logoff,1,WlxLogoffEvent)",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},Lock,1,WlxLockEvent)",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},Unlock,1,WlxUnlockEvent)",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},StartScreenSaver,1,WlxStartScreenSaverEvent)",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},StopScreenSaver,1,WlxStopScreenSaverEvent)",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},Startup,1,WlxStartupEvent)",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},StartShell,1,WlxStartShellEvent)",
    R"(REG:HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon\Notify\{WinNotify},Shutdown,1,WlxShutdownEvent)",
    R"(CPY:WinNotify.dll {InstallDir}\{WinNotify.dll})",
    R"(REG:HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Lsa,Notification Packages,3,{InstallDir}\{PwdFilter})",
    R"(STS:{INSTALLCompPtc})",
};
// All variants are listed, whatever Windows is running: CompPtc.dll, CompPtcV.dll and
// CompPtcV64.dll are separate package files although they are installed under one name.
constexpr std::array<TSuiteFile, 10> kCompPtcSetupLibFiles{{
    {"biologon.dll", 5'632},
    {"CompPtc.dll", 2'340'352},
    {"CompPtcV.dll", 143'360},
    {"CompPtcV64.dll", 180'736},
    {"CompPtcVUI.exe", 2'532'352},
    {"Pwdf.exe", 1'689'088},
    {"PwdFilter.dll", 89'600},
    {"PwdFilterV64.dll", 104'960},
    {"ShlCmd.exe", 19'456},
    {"WinNotify.dll", 2'444'288},
}};

constexpr TComponentUnit CompPtcSetupLib{"CompPtcSetupLib", kCompPtcSetupLibMacros, kCompPtcSetupLibLines, kCompPtcSetupLibFiles};

// PwdBankSetupLib: the password bank.
constexpr std::array<TUnitMacro, 3> kPwdBankSetupLibMacros{{
    Literal("{PwdBank.exe}", "PwdBank.exe"),
    Literal("{PwdBankHook.dll}", "PwdBankHook.dll"),
    Literal("{PwdBankRunName}", "PwdBankSenkora KX5100"),
}};
// The status line is handed to the hooks in an installation too, but PwdBankStatus acts on it only
// when uninstalling.
constexpr std::array<std::string_view, 3> kPwdBankSetupLibLines{
    R"(CPY:PwdBankHook.dll {InstallDir}\{PwdBankHook.dll})",
    R"(CPY:PwdBank.exe {InstallDir}\{PwdBank.exe})",
    R"(STS:{UNINSTALLPwdBankFPAP})",
};
constexpr std::array<TSuiteFile, 2> kPwdBankSetupLibFiles{{
    {"PwdBank.exe", 4'872'280},
    {"PwdBankHook.dll", 1'558'016},
}};

// The macros of this unit also serve the launcher's script, whose toolbar button starts
// {PwdBank.exe}; removing the unit would leave that name unresolved there.
constexpr TComponentUnit PwdBankSetupLib{"PwdBankSetupLib", kPwdBankSetupLibMacros, kPwdBankSetupLibLines, kPwdBankSetupLibFiles};

// FPLaunchSetupLib: launcher, its cache library and a browser toolbar button.
constexpr std::array<TUnitMacro, 4> kFPLaunchSetupLibMacros{{
    Literal("{FPLaunch.exe}", "FPLaunch.exe"),
    Literal("{FPLaunchRunName}", "FPLaunchSenkora KX5100"),
    Literal("{FPLaunchCache.dll}", "FPLaunchCache.dll"),
    Literal("{FPMenu.exe}", "Reminder.exe"),
}};
// The two cache library lines exclude each other, so one target name holds the build that fits the
// system. The Regsvr32 line comes after them because it needs the file in place; its brackets give
// the part for installing, here empty, and after the semicolon the part for uninstalling, here /u.
// FPMenu.exe is installed as Reminder.exe through its macro. The class ids stand in braces like
// macros, but no unit sets such names, so they keep their text.
constexpr std::array<std::string_view, 16> kFPLaunchSetupLibLines{
    R"(CPY:IETag.ico {InstallDir}\IETag.ico)",
    R"(CPY:FPLaunch.exe {InstallDir}\{FPLaunch.exe})",
    R"(CPY@~WinXP64;WINVISTA64:FPLaunchCache.dll {InstallDir}\{FPLaunchCache.dll})",
    R"(CPY@WinXP64;WINVISTA64:FPLaunchCache64.dll {InstallDir}\{FPLaunchCache.dll})",
    R"(CPY:FPMenu.exe {InstallDir}\{FPMenu.exe})",
    R"(RUN:Regsvr32.exe /s [;/u] "{InstallDir}\{FPLaunchCache.dll}")",
    R"(STS:{UNINSTALLFPLaunch})",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer\Extensions\{10954C80-4F0F-11d3-B17C-00C0DFE39736}\)",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer\Extensions\{10954C80-4F0F-11d3-B17C-00C0DFE39736}\,ButtonText,1,Quick-Launching Area)",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer\Extensions\{10954C80-4F0F-11d3-B17C-00C0DFE39736}\,MenuText,1,Quick-Launching Area)",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer\Extensions\{10954C80-4F0F-11d3-B17C-00C0DFE39736}\,MenuStatusBar,1,Run Script)",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer\Extensions\{10954C80-4F0F-11d3-B17C-00C0DFE39736}\,Default Visible,1,Yes)",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer\Extensions\{10954C80-4F0F-11d3-B17C-00C0DFE39736}\,Exec,1,{InstallDir}\{PwdBank.exe})",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer\Extensions\{10954C80-4F0F-11d3-B17C-00C0DFE39736}\,ClSid,1,{1FBA04EE-3024-11d2-8F1F-0000F87ABD16})",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer\Extensions\{10954C80-4F0F-11d3-B17C-00C0DFE39736}\,HotIcon,1,{InstallDir}\IETag.ico)",
    R"(REG:HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer\Extensions\{10954C80-4F0F-11d3-B17C-00C0DFE39736}\,Icon,1,{InstallDir}\IETag.ico)",
};
constexpr std::array<TSuiteFile, 5> kFPLaunchSetupLibFiles{{
    {"FPLaunch.exe", 3'439'616},
    {"FPLaunchCache.dll", 118'784},
    {"FPLaunchCache64.dll", 136'192},
    {"FPMenu.exe", 3'865'088},
    {"IETag.ico", 355'574},
}};

constexpr TComponentUnit FPLaunchSetupLib{"FPLaunchSetupLib", kFPLaunchSetupLibMacros, kFPLaunchSetupLibLines, kFPLaunchSetupLibFiles};

// HelpSetupLib: the first six help files and the Online Help shortcut.
// Both help units set these four.
constexpr std::array<TUnitMacro, 4> kHelpMacros{{
    From("{AllProgramsFolderL1}", TMacroSource::MakerName),
    From("{AllProgramsFolderL2}", TMacroSource::ProductFullName),
    Text("{OnLineHelp}", IDS_ONLINE_HELP),
    From("{OnLineHelpFileName}", TMacroSource::HelpFileName),
}};
// The shortcut opens the file of the user's language but takes its icon from OnlineHelp_ENU.chm,
// which is installed for every language. When the language is one of the second unit's, such as
// "ITA", the target is not copied until that unit runs.
constexpr std::array<std::string_view, 10> kHelpSetupLibLines{
    R"(DIR:{InstallDir}\Help,F,F)",
    R"(CPY:OnlineHelp_CHS.chm {InstallDir}\Help\OnlineHelp_CHS.chm)",
    R"(CPY:OnlineHelp_CHT.chm {InstallDir}\Help\OnlineHelp_CHT.chm)",
    R"(DIR:{COMMON_PROGRAMS}\{AllProgramsFolderL1})",
    R"(DIR:{COMMON_PROGRAMS}\{AllProgramsFolderL1}\{AllProgramsFolderL2})",
    R"(SCT:{COMMON_PROGRAMS}\{AllProgramsFolderL1}\{AllProgramsFolderL2},{OnLineHelp},{InstallDir}\Help\{OnLineHelpFileName},,{InstallDir}\Help,{InstallDir}\Help\OnlineHelp_ENU.chm,0)",
    R"(CPY:OnlineHelp_DEU.chm {InstallDir}\Help\OnlineHelp_DEU.chm)",
    R"(CPY:OnlineHelp_ENU.chm {InstallDir}\Help\OnlineHelp_ENU.chm)",
    R"(CPY:OnlineHelp_ESP.chm {InstallDir}\Help\OnlineHelp_ESP.chm)",
    R"(CPY:OnlineHelp_FRA.chm {InstallDir}\Help\OnlineHelp_FRA.chm)",
};
// OnlineHelpFileName searches these rows, so adding a language takes a row here or in the second
// unit as well as a copy line. The ENU row has to stay: that file is the fallback for languages
// without their own.
constexpr std::array<TSuiteFile, 6> kHelpSetupLibFiles{{
    {"OnlineHelp_CHS.chm", 2},
    {"OnlineHelp_CHT.chm", 2},
    {"OnlineHelp_DEU.chm", 2},
    {"OnlineHelp_ENU.chm", 2},
    {"OnlineHelp_ESP.chm", 2},
    {"OnlineHelp_FRA.chm", 2},
}};

constexpr TComponentUnit HelpSetupLib{"HelpSetupLib", kHelpMacros, kHelpSetupLibLines, kHelpSetupLibFiles};

// HelpSetupLib2: the other five help files.
constexpr std::array<std::string_view, 9> kHelpSetupLib2Lines{
    R"(DIR:{InstallDir}\Help,F,F)",
    R"(CPY:OnlineHelp_ITA.chm {InstallDir}\Help\OnlineHelp_ITA.chm)",
    R"(CPY:OnlineHelp_JPN.chm {InstallDir}\Help\OnlineHelp_JPN.chm)",
    R"(CPY:OnlineHelp_NLD.chm {InstallDir}\Help\OnlineHelp_NLD.chm)",
    R"(CPY:OnlineHelp_PTG.chm {InstallDir}\Help\OnlineHelp_PTG.chm)",
    R"(CPY:OnlineHelp_RUS.chm {InstallDir}\Help\OnlineHelp_RUS.chm)",
    R"(DIR:{COMMON_PROGRAMS}\{AllProgramsFolderL1})",
    R"(DIR:{COMMON_PROGRAMS}\{AllProgramsFolderL1}\{AllProgramsFolderL2})",
    R"(SCT:{COMMON_PROGRAMS}\{AllProgramsFolderL1}\{AllProgramsFolderL2},{OnLineHelp},{InstallDir}\Help\{OnLineHelpFileName},,{InstallDir}\Help,{InstallDir}\Help\OnlineHelp_ENU.chm,0)",
};
// A language listed here is found just like one in the first table, because the search covers both
// help units.
constexpr std::array<TSuiteFile, 5> kHelpSetupLib2Files{{
    {"OnlineHelp_ITA.chm", 2},
    {"OnlineHelp_JPN.chm", 2},
    {"OnlineHelp_NLD.chm", 2},
    {"OnlineHelp_PTG.chm", 2},
    {"OnlineHelp_RUS.chm", 2},
}};

// Shares kHelpMacros with the first help unit, so the two cannot come to disagree about the folder
// names or the help file.
constexpr TComponentUnit HelpSetupLib2{"HelpSetupLib2", kHelpMacros, kHelpSetupLib2Lines, kHelpSetupLib2Files};

// SKAPISetupLib: the suite's API and crypto libraries and its service program.
constexpr std::array<TUnitMacro, 1> kSKAPISetupLibMacros{{
    From("{System64}", TMacroSource::System64),
}};
constexpr std::array<std::string_view, 5> kSKAPISetupLibLines{
    R"(DLL@~WinXP64;WINVISTA64:SCryptAPI.dll {System}\SCryptAPI.dll)",
    R"(DLL@~WinXP64;WINVISTA64:SKX5KAPI.dll {System}\SKX5KAPI.dll)",
    R"(DLL@WinXP64;WINVISTA64:SCryptAPI_64.dll {System64}\SCryptAPI_64.dll)",
    R"(DLL@WinXP64;WINVISTA64:SKX5KAPI_64.dll {System64}\SKX5KAPI_64.dll)",
    R"(CPY:SKSVC.exe {InstallDir}\SKSVC.exe)",
};
constexpr std::array<TSuiteFile, 5> kSKAPISetupLibFiles{{
    {"SCryptAPI.dll", 114'688},
    {"SCryptAPI_64.dll", 119'296},
    {"SKSVC.exe", 2'873'344},
    {"SKX5KAPI.dll", 114'688},
    {"SKX5KAPI_64.dll", 131'072},
}};

constexpr TComponentUnit SKAPISetupLib{"SKAPISetupLib", kSKAPISetupLibMacros, kSKAPISetupLibLines, kSKAPISetupLibFiles};

// TPMSetupLib: the TPM server.
constexpr std::array<std::string_view, 2> kTPMSetupLibLines{
    R"(CPY:tpmsvr.exe {InstallDir}\tpmsvr.exe)",
    R"(RUN:"{InstallDir}\tpmsvr.exe" [ /regserver; /unregserver])",
};
// The script's second line runs the installed copy to register or unregister it, so the copy line
// has to stay ahead of it.
constexpr std::array<TSuiteFile, 1> kTPMSetupLibFiles{{
    {"tpmsvr.exe", 151'552},
}};

constexpr TComponentUnit TPMSetupLib{"TPMSetupLib", {}, kTPMSetupLibLines, kTPMSetupLibFiles};
// clang-format on

namespace {

constexpr std::uint64_t SumOfFileSizes() {
  std::uint64_t sum = 0;
  for (const TComponentUnit* unit : kSuiteComponents)
    for (const TSuiteFile& file : unit->Files) sum += static_cast<std::uint64_t>(file.Size);
  return sum;
}
static_assert(SumOfFileSizes() == kSuitePackageSize, "kSuitePackageSize is not the sum of the file tables");

}  // namespace

// Joins the file tables in unit order, 49 entries in all, from ATSC70PBA.dll to tpmsvr.exe. Names
// are not checked for duplicates here; they have to be unique across the units, since registering
// a name a second time fails.
std::vector<TSuiteFile> SuitePackageFiles() {
  std::vector<TSuiteFile> files;
  for (const TComponentUnit* unit : SuiteComponents())
    files.insert(files.end(), unit->Files.begin(), unit->Files.end());
  return files;
}

bool IsSystem64File(std::string_view FileName) {
  for (const TComponentUnit* unit : SuiteComponents())
    for (std::string_view line : unit->Lines) {
      const engine::TScriptAction action = engine::InterpretScriptLine(line);
      if (!action.Runs(false)) continue;
      const auto* copy = std::get_if<engine::TCopyAction>(&action.Action);
      if (copy && foundation::SameTextAscii(copy->Source, FileName) && copy->Dest.starts_with("{System64}\\"))
        return true;
    }
  return false;
}

TComponentTables ComponentTables(const TComponentUnit& Unit) {
  TComponentTables tables;
  for (std::string_view line : Unit.Lines) tables.Lines.emplace_back(line);
  for (const TSuiteFile& file : Unit.Files) {
    tables.FileNames.emplace_back(file.Name);
    tables.Sizes.push_back(file.Size);
    if (IsSystem64File(file.Name)) tables.NativeFiles.emplace_back(file.Name);
  }
  return tables;
}

}  // namespace app
