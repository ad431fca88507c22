/*
 * Turns an install plan and its uninstall plan into the text of one NSIS script, each plan filling
 * its own section. NsisScript writes the header and wizard pages, then passes each operation in
 * plan order to one TNsisWriter, which appends the matching script lines to a buffer taken once
 * per section. File contents are named by the paths makensis reads while it builds the installer,
 * targets by full Windows paths. Multi-string values are worked out here, not on the target, so
 * the install plan has to go through the writer before the uninstall plan.
 */
#include "bench/install/NsisScript.h"

#include <algorithm>

#include "foundation/StrLib.h"

namespace bench {

namespace {

constexpr std::string_view kSharedDlls = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
// A value the script writes and deletes at once: NSIS makes a key only by writing into it.
constexpr std::string_view kKeyMaker = "~bench-key~";

// A string in backquotes, which no path or value of the plans holds; "$" is NSIS's own.
std::string Q(std::string_view Text) {
  // Doubling the dollar keeps NSIS from reading a variable: a$b comes out as `a$$b`.
  std::string quoted = "`";
  for (char c : Text) quoted += c == '$' ? std::string("$$") : std::string(1, c);
  return quoted + "`";
}

// C:\A\b.dll splits into C:\A and b.dll. A path without a separator comes back whole from both
// functions; NameOf also splits at a forward slash.
std::string FolderOf(const std::string& Path) { return Path.substr(0, Path.rfind('\\')); }
std::string NameOf(const std::string& Path) { return Path.substr(Path.find_last_of("\\/") + 1); }

// Decides which source folder a Write operation reads from; the comparison ignores ASCII case.
bool IsPackageFile(std::string_view Name) {
  for (const app::TSuiteFile& file : app::SuitePackageFiles())
    if (foundation::SameTextAscii(file.Name, Name)) return true;
  return false;
}

// A multi-string as REGEDIT5 hex: UTF-16LE, each item ended by a zero, the list by another.
std::string MultiHex(const std::vector<std::string>& Items) {
  std::string hex;
  auto add = [&](unsigned char byte) {
    static const char kDigits[] = "0123456789abcdef";
    if (!hex.empty()) hex += ',';
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  };
  for (const std::string& item : Items) {
    for (char c : item) {
      add(static_cast<unsigned char>(c));
      add(0);
    }
    add(0);
    add(0);
  }
  add(0);
  add(0);
  return hex;
}

// Holds the text of the section being written, and what must outlast a section: the current
// multi-string lists and the label count. It keeps a reference to Sources, which must outlive it,
// but its own copy of Before, which it changes.
class TNsisWriter {
 public:
  TNsisWriter(const TNsisSources& Sources, const TMultiStrings& Before) : sources_(Sources), multi_(Before) {}

  void Op(const TPlanOp& Op) {
    // Redirection is switched back on right after the operation, or later paths into the system
    // folder would also reach the 64-bit one.
    if (Op.Native) Line("${DisableX64FSRedirection}");
    Body(Op);
    if (Op.Native) Line("${EnableX64FSRedirection}");
  }

  void Line(const std::string& Text) { text_ += "  " + Text + "\n"; }
  // Only the text is handed over; multi_ and labels_ carry on into the next section.
  std::string Take() { return std::move(text_); }

 private:
  // The count never restarts, so a jump target is unique in the whole script: L1, L2 and so on.
  std::string Label() { return std::string("L").append(std::to_string(++labels_)); }
  std::string Root(const TPlanOp& Op) const { return Op.Root == "HKCU" ? "HKCU" : "HKLM"; }
  // NSIS takes no leading "\" in a key, which the setup's registry helpers ignore.
  static std::string Key(const TPlanOp& Op) { return Q(Op.Key.substr(Op.Key.starts_with('\\') ? 1 : 0)); }

  // SetOutPath creates the target folder when it is missing, and /oname gives the file its target
  // name, which may differ from the source's.
  void File(const std::string& Dest, const std::string& Source) {
    Line("SetOutPath " + Q(FolderOf(Dest)));
    Line("File " + Q("/oname=" + NameOf(Dest)) + " " + Q(Source));
  }

  // Applies the change to the tracked list, then writes the whole list out. An item already
  // present is not added twice, and removing an absent one leaves the list as it was. Items
  // compare exactly, case included.
  void Multi(const TPlanOp& Op, bool Add) {
    std::vector<std::string>& items = multi_[MultiStringId(Op)];
    auto found = std::find(items.rbegin(), items.rend(), Op.Data);
    if (Add && found == items.rend()) items.push_back(Op.Data);
    // The search runs from the back, so the last match goes: removing a from {a, b, a} leaves {a,
    // b}. next(found).base() is the forward iterator to the element that found refers to.
    if (!Add && found != items.rend()) items.erase(std::next(found).base());
    // A list with no items left is stored as no value at all.
    if (items.empty())
      Line("DeleteRegValue " + Root(Op) + " " + Key(Op) + " " + Q(Op.Name));
    else
      Line("WriteRegMultiStr /REGEDIT5 " + Root(Op) + " " + Key(Op) + " " + Q(Op.Name) + " " + MultiHex(items));
  }

  void Body(const TPlanOp& Op) {
    const std::string shared = "HKLM " + Q(kSharedDlls) + " " + Q(Op.Path);
    switch (Op.Kind) {
      case TOpKind::Write:
        File(Op.Path, (IsPackageFile(Op.Source) ? sources_.PackageFiles : sources_.ProgramDir) + "/" + Op.Source);
        break;
      case TOpKind::WriteFile:
        // Only the file name of Source is kept, because makensis looks for the file in its own
        // view of the program folder.
        File(Op.Path, sources_.ProgramDir + "/" + NameOf(Op.Source));
        break;
      case TOpKind::CopyNew: {
        const std::string done = Label();
        // An existing file jumps over the copy; otherwise control falls through to it.
        Line("IfFileExists " + Q(Op.Path) + " " + done);
        File(Op.Path, sources_.ProgramDir + "/" + NameOf(Op.Source));
        Line(done + ":");
        break;
      }
      case TOpKind::CopyTree:
        Line("SetOutPath " + Q(Op.Path));
        Line("File /r " + Q(sources_.ProgramDir + "/" + NameOf(Op.Source) + "/*"));
        break;
      case TOpKind::MakeDir:
        Line("CreateDirectory " + Q(Op.Path));
        break;
      case TOpKind::RegKey:
        Line("WriteRegStr " + Root(Op) + " " + Key(Op) + " " + Q(kKeyMaker) + " ``");
        Line("DeleteRegValue " + Root(Op) + " " + Key(Op) + " " + Q(kKeyMaker));
        break;
      case TOpKind::RegString:
        Line("WriteRegStr " + Root(Op) + " " + Key(Op) + " " + Q(Op.Name) + " " + Q(Op.Data));
        break;
      case TOpKind::RegDword:
        Line("WriteRegDWORD " + Root(Op) + " " + Key(Op) + " " + Q(Op.Name) + " " + Op.Data);
        break;
      case TOpKind::RegMultiAdd:
        Multi(Op, true);
        break;
      case TOpKind::RegMultiRemove:
        Multi(Op, false);
        break;
      case TOpKind::SharedAdd:
        // A missing count reads as an empty string, which IntOp takes as 0, so the first add
        // writes 1.
        Line("ReadRegDWORD $0 " + shared);
        Line("IntOp $0 $0 + 1");
        Line("WriteRegDWORD " + shared + " $0");
        break;
      case TOpKind::DeleteShared: {
        // A count nobody wrote keeps the file; at 0 the value and the file go.
        const std::string zero = Label(), done = Label();
        // The error flag stays set until cleared, so an earlier failure would otherwise look like
        // a missing count here.
        Line("ClearErrors");
        Line("ReadRegDWORD $0 " + shared);
        Line("IfErrors " + done);
        Line("IntOp $0 $0 - 1");
        // The two targets are for equal and for less, so a count of 0 or below deletes. From 2 the
        // count becomes 1 and is written back; from 1 it becomes 0 and the file goes.
        Line("IntCmp $0 0 " + zero + " " + zero);
        Line("WriteRegDWORD " + shared + " $0");
        Line("Goto " + done);
        Line(zero + ":");
        Line("DeleteRegValue " + shared);
        Line("Delete /REBOOTOK " + Q(Op.Path));
        Line(done + ":");
        break;
      }
      case TOpKind::Link: {
        // The working folder is the link's "work" source up to and including its last "\".
        const std::size_t slash = Op.Work.rfind('\\');
        // CreateShortCut takes the current output folder as the link's working folder, so this
        // line must come first. C:\App\run.exe gives C:\App\.
        Line("SetOutPath " + Q(slash == std::string::npos ? std::string() : Op.Work.substr(0, slash + 1)));
        Line("CreateShortCut " + Q(engine::ChangeFileExt(Op.Path + "\\" + Op.Name, ".lnk")) + " " + Q(Op.Data) + " " +
             Q(Op.Args) + " " + Q(Op.Icon) + " " + std::to_string(Op.IconIndex));
        break;
      }
      case TOpKind::Run:
        // ExecWait has no time limit, so any Wait other than 0 waits for the program's end.
        Line((Op.Wait != 0 ? "ExecWait " : "Exec ") + Q(Op.Data));
        break;
      case TOpKind::ShellRun:
        Line((Op.Wait != 0 ? "ExecShellWait `` " : "ExecShell `` ") + Q(Op.Path) + " " + Q(Op.Args) + " SW_HIDE");
        break;
      case TOpKind::Delete:
        Line("Delete /REBOOTOK " + Q(Op.Path));
        break;
      case TOpKind::RemoveDir:
        // Without /r, RMDir removes only an empty folder.
        Line(std::string(Op.Files ? "RMDir /r /REBOOTOK " : "RMDir /REBOOTOK ") + Q(Op.Path));
        break;
      case TOpKind::DeleteTree:
        Line("RMDir /r " + Q(Op.Path));
        break;
      case TOpKind::RegDeleteKey:
        Line("DeleteRegKey " + Root(Op) + " " + Key(Op));
        break;
      case TOpKind::RegDeleteValue:
        Line("DeleteRegValue " + Root(Op) + " " + Key(Op) + " " + Q(Op.Name));
        break;
      case TOpKind::RemoveEmptyKey:
        Line("DeleteRegKey /ifempty " + Root(Op) + " " + Key(Op));
        break;
      case TOpKind::RemoveEmptyDir:
        Line("RMDir " + Q(Op.Path));
        break;
      case TOpKind::RestartMarker:
        Line("FileOpen $0 " + Q(Op.Path) + " w");
        // The handle is closed before the file is scheduled for deletion.
        Line("FileClose $0");
        // MOVEFILE_DELAY_UNTIL_REBOOT (4) without a new name: deleted by the restart.
        Line("System::Call " + Q("kernel32::MoveFileExW(w '" + Op.Path + "', p 0, i 4)"));
        break;
    }
  }

  const TNsisSources& sources_;
  TMultiStrings multi_;
  std::string text_;
  int labels_ = 0;
};

}  // namespace

// The key text is used as it stands, so an add, its removal and the entry in Before must spell
// root, key and name alike to share one list.
std::string MultiStringId(const TPlanOp& Op) { return Op.Root + "\\" + Op.Key + "\\" + Op.Name; }

std::string NsisScript(const std::vector<TPlanOp>& Install, const std::vector<TPlanOp>& Uninstall,
                       const TNsisSources& Sources, const TMultiStrings& Before) {
  std::string script;
  script += "; Written by suite_plan from the suite's tables: the install and uninstall plans as NSIS.\n";
  script += "Unicode true\nSetCompress off\nRequestExecutionLevel admin\n";
  script += "Name " + Q(Sources.Name) + "\nOutFile " + Q(Sources.OutFile) + "\n";
  script += "InstallDir " + Q(FolderOf(Sources.Uninstaller)) + "\n";
  // x64.nsh supplies the redirection macros used for Native operations.
  script += "!include MUI2.nsh\n!include x64.nsh\n";
  script += "!insertmacro MUI_PAGE_WELCOME\n!insertmacro MUI_PAGE_LICENSE " + Q(Sources.LicenseFile) + "\n";
  script += "!insertmacro MUI_PAGE_DIRECTORY\n!insertmacro MUI_PAGE_INSTFILES\n!insertmacro MUI_PAGE_FINISH\n";
  script += "!insertmacro MUI_UNPAGE_INSTFILES\n!insertmacro MUI_LANGUAGE English\n\n";
  // One writer for both sections: the uninstall's multi-strings start where the install left them.
  TNsisWriter writer(Sources, Before);
  for (const TPlanOp& op : Install) writer.Op(op);
  // Written after the install operations and outside both plans, so the uninstall section has to
  // delete it itself.
  writer.Line("WriteUninstaller " + Q(Sources.Uninstaller));
  script += "Section\n" + writer.Take() + "SectionEnd\n\n";
  // Run in place ("_?="), the uninstaller cannot delete itself before the restart.
  writer.Line("Delete /REBOOTOK " + Q(Sources.Uninstaller));
  for (const TPlanOp& op : Uninstall) writer.Op(op);
  // NSIS puts a section of this name into the uninstaller rather than the installer.
  script += "Section Uninstall\n" + writer.Take() + "SectionEnd\n";
  return script;
}

}  // namespace bench
