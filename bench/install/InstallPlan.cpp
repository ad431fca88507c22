#include "bench/install/InstallPlan.h"

#include <algorithm>
#include <map>
#include <set>
#include <variant>

#include "foundation/StrLib.h"

namespace bench {

namespace {

using engine::TScriptLine;

// The main form's status texts that the plan acts on.
constexpr std::string_view kCompPtcStatus = app::kStatusInstallCompPtc;
constexpr std::string_view kVovSysStatus = app::kStatusInstallVovSys;

constexpr std::string_view kSharedDllsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr std::string_view kBrowserMainKey = "\\Software\\Microsoft\\Internet Explorer\\Main";

// One file's place inside the package, in bytes from the package's start.
struct TPackageFile {
  std::string Name;
  std::uint32_t Offset;
  std::uint32_t Size;
};

// The files lie back to back in the order SuitePackageFiles gives them, so each offset is the sum
// of the sizes before it: sizes 100, 50 and 25 give offsets 0, 100 and 150. Reordering that list
// moves the data a Write operation refers to.
std::vector<TPackageFile> PackageLayout() {
  std::vector<TPackageFile> layout;
  std::uint32_t offset = 0;
  for (const app::TSuiteFile& file : app::SuitePackageFiles()) {
    layout.push_back({std::string(file.Name), offset, static_cast<std::uint32_t>(file.Size)});
    offset += static_cast<std::uint32_t>(file.Size);
  }
  return layout;
}

// The result points into Layout, so it holds only while that vector lives unchanged; null when no
// name matches.
const TPackageFile* FindFile(const std::vector<TPackageFile>& Layout, std::string_view Name) {
  for (const TPackageFile& file : Layout)
    if (foundation::SameTextAscii(file.Name, Name)) return &file;
  return nullptr;
}

// "HKEY_CURRENT_USER\a\b" -> root "HKCU", the rest "a\b"; false for any other root.
bool SplitRoot(const std::string& Text, std::string& Root, std::string& Rest) {
  const std::string first = foundation::GetItem(1, Text, '\\');
  if (first == "HKEY_CURRENT_USER")
    Root = "HKCU";
  else if (first == "HKEY_LOCAL_MACHINE")
    Root = "HKLM";
  else
    return false;
  // Item 1 was the root, so dropping it leaves the key path without the root's backslash.
  Rest = foundation::DeleteItem(1, Text, '\\');
  return true;
}

// Changes only A to Z. The tracker uses the result as an identity, so that two spellings of one
// key or folder which differ in case count as the same.
std::string Lower(std::string Text) {
  for (char& c : Text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Text;
}

// What one line made: registry keys as "root\path" and folders, in the order they were made.
struct TMade {
  // Within one call of the tracker, parents come before their children here.
  std::vector<std::pair<std::string, std::string>> Keys;
  // The other way round from Keys: the deepest folder of a path comes first. RemoveMade relies on
  // both orders.
  std::vector<std::string> Folders;
};

// The keys and folders an install makes, line by line, as the engine notes them: the folders of
// a folder line and of a copy's destination (not in the 64-bit system folder), the keys of a
// registry line and the shared-library counts' key; each from the first level that did not
// exist before the install nor was made by an earlier line.
class TMadeTracker {
 public:
  // Keeps a reference, so the facts must outlive the tracker.
  explicit TMadeTracker(const TPlanFacts& Facts) : facts_(Facts) {}

  void Folders(int Line, std::string Folder) {
    while (!Folder.empty() && Folder.back() == '\\') Folder.pop_back();
    std::vector<std::string> missing;
    // The length test ends the climb at a bare drive such as C:, which is never noted as made.
    while (Folder.size() > 2 && !FolderExists(Folder)) {
      missing.push_back(Folder);
      const std::size_t cut = Folder.find_last_of('\\');
      if (cut == std::string::npos) break;
      Folder.erase(cut);
    }
    // Marked only after the climb is over; from now on a later line sees these folders as existing
    // and does not claim them too.
    for (const std::string& folder : missing) {
      made_.insert(Lower(folder));
      lines_[Line].Folders.push_back(folder);
    }
  }

  void Keys(int Line, const std::string& Root, const std::string& Path) {
    bool missing = false;
    for (const std::string& level : engine::KeyPathLevels(Path)) {
      const std::string id = Lower(Root + "\\" + level);
      if (missing || (!made_.count(id) && !facts_.KeyExisted(Root, level))) {
        missing = true;
        made_.insert(id);
        lines_[Line].Keys.emplace_back(Root, level);
      }
    }
  }

  // A line that made nothing gets a shared empty record, so the returned reference is valid in
  // either case and the map does not grow.
  const TMade& Of(int Line) const {
    static const TMade kNone;
    const auto found = lines_.find(Line);
    return found == lines_.end() ? kNone : found->second;
  }

 private:
  // Present at this point of the replay: made by an earlier line, or there before the install.
  bool FolderExists(const std::string& Folder) const {
    return made_.count(Lower(Folder)) || facts_.FolderExisted(Folder);
  }

  const TPlanFacts& facts_;
  std::set<std::string> made_;
  // Keyed by the line's index in the whole script, the same index UninstallPlan uses on its way
  // back.
  std::map<int, TMade> lines_;
};

class TPlanBuilder {
 public:
  TPlanBuilder(const TPlanFacts& Facts, int Mode) : facts_(Facts), mode_(Mode), layout_(PackageLayout()) {}

  // Moves the list out, so it is the last call on a builder.
  std::vector<TPlanOp> Take() { return std::move(plan_); }

  // One script line as the engine reads and runs it in this builder's mode; Index is its place
  // in the whole script. Made, when given, learns what an installing line makes.
  void Line(int Index, std::string_view Text, TMadeTracker* Made = nullptr) {
    const engine::TScriptAction action = engine::InterpretScriptLine(Text);
    if (!action.Runs(false) || !engine::ConditionHolds(action.Parsed, facts_.Version)) return;
    line_ = action.Line;
    const std::size_t first = plan_.size();
    std::visit([this](const auto& Action) { Act(Action); }, action.Action);
    if (Made) {
      for (std::size_t i = first; i < plan_.size(); ++i) Note(Index, plan_[i], *Made);
    }
    line_.clear();
  }

  // After a line's undo: what it made, deepest first, where it is empty now.
  void RemoveMade(const TMade& Made) {
    // Parents were noted first, so the reverse order empties a key of its subkeys before its own
    // turn comes.
    for (auto key = Made.Keys.rbegin(); key != Made.Keys.rend(); ++key)
      RegValue(TOpKind::RemoveEmptyKey, key->first, key->second, {});
    // Already deepest first, so these run forwards.
    for (const std::string& folder : Made.Folders) Add(TOpKind::RemoveEmptyDir, folder);
  }

  // The reference is good only until the next Add, which may move the vector's storage. Callers
  // fill in all fields before they add another operation.
  TPlanOp& Add(TOpKind Kind) {
    plan_.push_back(TPlanOp{});
    plan_.back().Kind = Kind;
    plan_.back().Line = line_;
    return plan_.back();
  }
  TPlanOp& Add(TOpKind Kind, std::string Path) {
    TPlanOp& op = Add(Kind);
    op.Path = std::move(Path);
    return op;
  }
  // Also serves operations on a whole key, which pass an empty Name.
  void RegValue(TOpKind Kind, std::string Root, std::string Key, std::string Name, std::string Data = {}) {
    TPlanOp& op = Add(Kind);
    op.Root = std::move(Root);
    op.Key = std::move(Key);
    op.Name = std::move(Name);
    op.Data = std::move(Data);
  }

  const TPlanFacts& Facts() const { return facts_; }
  const std::vector<TPackageFile>& Layout() const { return layout_; }
  bool Installing() const { return mode_ == engine::smInstalling; }

 private:
  // Picks out the operations that can create a key or folder as a side effect and reports the path
  // to the tracker.
  static void Note(int Index, const TPlanOp& Op, TMadeTracker& Made) {
    switch (Op.Kind) {
      case TOpKind::Write:
        // The file name is cut off, leaving the destination folder.
        if (!Op.Native) Made.Folders(Index, Op.Path.substr(0, Op.Path.rfind('\\')));
        break;
      case TOpKind::MakeDir:
        Made.Folders(Index, Op.Path);
        break;
      case TOpKind::RegKey:
      case TOpKind::RegString:
      case TOpKind::RegDword:
      case TOpKind::RegMultiAdd:
        Made.Keys(Index, Op.Root, Op.Key);
        break;
      case TOpKind::SharedAdd:
        // Counting a shared library can create the key that holds the counts, whatever path the
        // library has.
        Made.Keys(Index, "HKLM", std::string(kSharedDllsKey));
        break;
      default:
        break;
    }
  }

  // Mode groups are resolved first, so the facts expand only the text that is left for this mode.
  std::string Expand(std::string_view Text) const {
    return facts_.Expand(engine::ExpandModeGroups(Text, mode_));
  }

  // What each command's action does to the system; the suite's scripts use no service line, no
  // registry deletion and no ERR line.
  void Act(const engine::TCopyAction& Copy) {
    const TPackageFile* file = FindFile(layout_, Expand(Copy.Source));
    if (!file) return;
    const std::string dest = Expand(Copy.Dest);
    // The 64-bit system folder: redirection off around the file's placement under WOW64.
    const bool native = facts_.Wow64 && app::IsSystem64File(file->Name);
    if (!Installing()) {
      Add(Copy.Shared ? TOpKind::DeleteShared : TOpKind::Delete, dest).Native = native;
      return;
    }
    TPlanOp& op = Add(TOpKind::Write, dest);
    op.Source = file->Name;
    op.Offset = file->Offset;
    op.Size = file->Size;
    op.Native = native;
    if (Copy.Shared) Add(TOpKind::SharedAdd, dest);
  }

  void Act(const engine::TRegistryAction& Registry) {
    if (Registry.Op != engine::TRegistryOp::Write) return;
    std::string root, rest;
    if (!SplitRoot(Expand(Registry.Text), root, rest)) return;
    const engine::TRegItems items = engine::RegLineItems(rest);
    if (items.KeyOnly) {
      RegValue(Installing() ? TOpKind::RegKey : TOpKind::RegDeleteKey, root, items.Key, {});
      return;
    }
    const std::string &key = items.Key, &name = items.Name, &type = items.Type, &value = items.Value;
    if (type == "3") {
      RegValue(Installing() ? TOpKind::RegMultiAdd : TOpKind::RegMultiRemove, root, key, name, value);
    } else if (!Installing()) {
      RegValue(TOpKind::RegDeleteValue, root, key, name);
    } else {
      RegValue(type == "2" ? TOpKind::RegDword : TOpKind::RegString, root, key, name, value);
    }
  }

  void Act(const engine::TFolderAction& Folder) {
    const std::string folder = Expand(Folder.Folder);
    if (Installing()) {
      Add(TOpKind::MakeDir, folder);
      return;
    }
    Add(TOpKind::RemoveDir, folder).Files = Folder.Flag == "F";
  }

  void Act(const engine::TShortcutAction& Shortcut) {
    const engine::TShortcutItems items = engine::ShortcutItems(Expand(Shortcut.Text));
    if (!Installing()) {
      Add(TOpKind::Delete, items.LinkPath());
      return;
    }
    TPlanOp& op = Add(TOpKind::Link, items.Folder);
    op.Name = items.Name;
    op.Data = items.Target;
    op.Args = items.Args;
    op.Work = items.WorkSource;
    op.Icon = items.IconFile;
    op.IconIndex = items.IconIndex;
  }

  void Act(const engine::TRunAction& Run) {
    const engine::TRunItems items = engine::RunItems(Expand(Run.Text));
    if (items.CmdLine.empty()) return;
    TPlanOp& op = Add(TOpKind::Run);
    op.Data = engine::WithProgramInSystemFolder(items.CmdLine, facts_.SystemDir);
    op.Wait = items.Seconds;
    op.Show = items.ShowWindow;
  }

  void Act(const engine::TServiceAction&) {}
  void Act(const engine::TNoAction&) {}

  // What the main form's status hooks do with the system at a status line.
  void Act(const engine::TStatusAction& StatusLine) {
    const std::string status = Expand(StatusLine.Text);
    const std::string installDir = facts_.InstallDir;
    if (status == kCompPtcStatus) {
      const bool vista = facts_.Version == foundation::wvWinVista || facts_.Version == foundation::wvWinVista64;
      if (Installing() && !vista) return;
      TPlanOp& op = Add(TOpKind::ShellRun, facts_.SystemDir + "\\regsvr32.exe");
      op.Args = "\"" + installDir + "\\CompPtc.dll\" /s" + (Installing() ? "" : " /u");
      // Waited for in both directions, as the status hook does: the unregistration must be done
      // before the script deletes the library, the registration before its line is journaled.
      op.Wait = 30;
    } else if (status == kVovSysStatus) {
      const std::string target = installDir + "\\CustomRes.dll";
      if (Installing())
        Add(TOpKind::CopyNew, target).Source = facts_.ProgramDir + "\\CustomRes.dll";
      else
        Add(TOpKind::Delete, target);
    }
  }

  const TPlanFacts& facts_;
  int mode_;
  std::vector<TPackageFile> layout_;
  std::vector<TPlanOp> plan_;
  std::string line_;
};

void UninstallEntry(TPlanBuilder& Plan) {
  const TPlanFacts& facts = Plan.Facts();
  const std::string program = facts.InstallDir + "\\" + facts.SetupFileName;
  // The last level of the key serves as the display name: ...\Uninstall\Suite gives Suite. Without
  // a backslash, npos + 1 wraps to 0 and the whole text is used.
  const std::string name = facts.UninstallKey.substr(facts.UninstallKey.rfind('\\') + 1);
  Plan.RegValue(TOpKind::RegString, "HKLM", facts.UninstallKey, "DisplayIcon", program + ",0");
  Plan.RegValue(TOpKind::RegString, "HKLM", facts.UninstallKey, "DisplayName", name);
  // The quotes keep a path with spaces together as one argument, apart from /u.
  Plan.RegValue(TOpKind::RegString, "HKLM", facts.UninstallKey, "UninstallString", "\"" + program + "\" /u");
}

}  // namespace

// Every line of the ten units in script order, with its index.
std::vector<std::string_view> ScriptLines() {
  // The position in this list is the line's index for the tracker, so the replay and the reverse
  // walk must use the same list. The views point into the units' own text.
  std::vector<std::string_view> lines;
  for (const app::TComponentUnit* unit : app::SuiteComponents())
    for (std::string_view line : unit->Lines) lines.push_back(line);
  return lines;
}

std::vector<TPlanOp> InstallPlan(const TPlanFacts& Facts) {
  TPlanBuilder plan(Facts, engine::smInstalling);
  const std::vector<std::string_view> lines = ScriptLines();
  for (std::size_t i = 0; i < lines.size(); ++i) plan.Line(static_cast<int>(i), lines[i]);
  // The installed copies of the setup program and of the package.
  TPlanOp& program = plan.Add(TOpKind::WriteFile, Facts.InstallDir + "\\" + Facts.SetupFileName);
  program.Source = Facts.ProgramDir + "\\" + Facts.SetupFileName;
  const std::uint32_t total = app::kSuitePackageSize;
  TPlanOp& data = plan.Add(TOpKind::Write, Facts.InstallDir + "\\" + Facts.DataFile);
  data.Source = Facts.DataFile;
  // No offset is set: the operation covers the package from its start to its full size.
  data.Size = total;
  // The main form after a successful run: the documents, and the driver installer, waited for.
  plan.Add(TOpKind::CopyTree, Facts.InstallDir).Source = Facts.ProgramDir + "\\doc";
  TPlanOp& driver = plan.Add(TOpKind::Run);
  driver.Data = "\"" + Facts.InstallDir + "\\Int15DriverSetup.exe\"" + (Facts.Wow64 ? " x64" : " x86");
  // No time limit, unlike the script's programs with their default of 10 seconds.
  driver.Wait = -1;
  driver.Show = 1;
  UninstallEntry(plan);
  plan.Add(TOpKind::RestartMarker, Facts.RestartMarker);
  return plan.Take();
}

std::vector<TPlanOp> UninstallPlan(const TPlanFacts& Facts) {
  const std::vector<std::string_view> lines = ScriptLines();
  // What each line made, from the install before.
  TMadeTracker made(Facts);
  TPlanBuilder install(Facts, engine::smInstalling);
  // A dry run: the operations in this builder are thrown away and only the tracker's notes are
  // kept. It must go forwards, because a folder shared by several lines belongs to the first that
  // needs it.
  for (std::size_t i = 0; i < lines.size(); ++i) install.Line(static_cast<int>(i), lines[i], &made);
  TPlanBuilder plan(Facts, engine::smUninstalling);
  // Backwards, so that what was made last goes first. The test comes before the decrement, which
  // lets the unsigned index reach 0 without wrapping in the body.
  for (std::size_t i = lines.size(); i-- > 0;) {
    plan.Line(static_cast<int>(i), lines[i]);
    // Runs even when the line itself added no operation, and after its undo, since a folder or key
    // can be empty only once its contents are gone.
    plan.RemoveMade(made.Of(static_cast<int>(i)));
  }
  // The installed copies, then the program's folder and its parent when empty.
  plan.Add(TOpKind::Delete, Facts.InstallDir + "\\" + Facts.DataFile);
  plan.Add(TOpKind::Delete, Facts.InstallDir + "\\" + Facts.SetupFileName);
  plan.Add(TOpKind::RemoveDir, Facts.InstallDir);
  // The parent is the path up to the last backslash: C:\Programs\Maker\Suite gives
  // C:\Programs\Maker.
  plan.Add(TOpKind::RemoveDir, Facts.InstallDir.substr(0, Facts.InstallDir.rfind('\\')));
  // The main form's clean-up: the help folder, the browser's two values.
  plan.Add(TOpKind::DeleteTree, Facts.InstallDir + "\\Help");
  plan.RegValue(TOpKind::RegString, "HKCU", std::string(kBrowserMainKey), "FormSuggest Passwords", "yes");
  plan.RegValue(TOpKind::RegString, "HKCU", std::string(kBrowserMainKey), "FormSuggest PW Ask", "yes");
  plan.RegValue(TOpKind::RegDeleteKey, "HKLM", Facts.UninstallKey, {});
  plan.Add(TOpKind::RestartMarker, Facts.RestartMarker);
  return plan.Take();
}

// ---- Text form ----

namespace {

// Used in both directions, so kinds and names must each be unique. A kind without an entry would
// be written with no name, and PlanFromText would reject that line.
constexpr std::pair<TOpKind, std::string_view> kKindNames[] = {
    {TOpKind::Write, "write"},
    {TOpKind::WriteFile, "write-file"},
    {TOpKind::CopyNew, "copy-new"},
    {TOpKind::CopyTree, "copy-tree"},
    {TOpKind::MakeDir, "mkdir"},
    {TOpKind::RegKey, "reg-key"},
    {TOpKind::RegString, "reg-string"},
    {TOpKind::RegDword, "reg-dword"},
    {TOpKind::RegMultiAdd, "reg-multi-add"},
    {TOpKind::SharedAdd, "shared-add"},
    {TOpKind::Link, "link"},
    {TOpKind::Run, "run"},
    {TOpKind::ShellRun, "shell-run"},
    {TOpKind::Delete, "delete"},
    {TOpKind::DeleteShared, "delete-shared"},
    {TOpKind::RemoveDir, "rmdir"},
    {TOpKind::DeleteTree, "delete-tree"},
    {TOpKind::RegDeleteKey, "reg-delete-key"},
    {TOpKind::RegDeleteValue, "reg-delete-value"},
    {TOpKind::RegMultiRemove, "reg-multi-remove"},
    {TOpKind::RestartMarker, "restart-marker"},
    {TOpKind::RemoveEmptyKey, "remove-empty-key"},
    {TOpKind::RemoveEmptyDir, "remove-empty-dir"},
};

// The text fields of an operation, by name.
struct TField {
  std::string_view Name;
  // A pointer to member, so writer and reader share one table and a new text field needs just one
  // entry there.
  std::string TPlanOp::*Text;
};
constexpr TField kTextFields[] = {
    {"path", &TPlanOp::Path}, {"source", &TPlanOp::Source}, {"root", &TPlanOp::Root},
    {"key", &TPlanOp::Key},   {"name", &TPlanOp::Name},     {"data", &TPlanOp::Data},
    {"args", &TPlanOp::Args}, {"work", &TPlanOp::Work},     {"icon", &TPlanOp::Icon},
    {"line", &TPlanOp::Line},
};

}  // namespace

// One line per operation: the kind, then name=value fields set apart by tabs, such as write,
// path=C:\A\x.dll, size=300. Values are written as they are, so they must contain no tab or line
// break.
std::string PlanToText(const std::vector<TPlanOp>& Plan) {
  std::string text;
  for (const TPlanOp& op : Plan) {
    for (const auto& [kind, name] : kKindNames)
      if (kind == op.Kind) text += name;
    for (const TField& field : kTextFields)
      if (!(op.*field.Text).empty()) text.append("\t").append(field.Name).append("=").append(op.*field.Text);
    auto number = [&](std::string_view name, long long value) {
      // Zero is left out, so a round trip relies on these fields being zero in a fresh TPlanOp.
      if (value != 0) text.append("\t").append(name).append("=").append(std::to_string(value));
    };
    number("offset", op.Offset);
    number("size", op.Size);
    number("native", op.Native);
    number("files", op.Files);
    number("index", op.IconIndex);
    number("wait", op.Wait);
    number("show", op.Show);
    text += "\n";
  }
  return text;
}

// Stops with false at the first malformed line, and Plan then holds the operations read before it.
// Empty text is a valid, empty plan.
bool PlanFromText(std::string_view Text, std::vector<TPlanOp>& Plan) {
  Plan.clear();
  while (!Text.empty()) {
    std::size_t end = Text.find('\n');
    std::string_view line = Text.substr(0, end);
    // The last line may lack its line break; the rest of the text is then used up at once.
    Text.remove_prefix(end == std::string_view::npos ? Text.size() : end + 1);
    // Accepts files with Windows line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::size_t tab = line.find('\t');
    const std::string_view kindName = line.substr(0, tab);
    const auto kind = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                   [&](const auto& entry) { return entry.second == kindName; });
    if (kind == std::end(kKindNames)) return false;
    TPlanOp op;
    op.Kind = kind->first;
    while (tab != std::string_view::npos) {
      line.remove_prefix(tab + 1);
      tab = line.find('\t');
      const std::string_view field = line.substr(0, tab);
      // Only the first equals sign separates, so args=/x=1 gives the name args and the value /x=1.
      const std::size_t equals = field.find('=');
      if (equals == std::string_view::npos) return false;
      const std::string_view name = field.substr(0, equals);
      const std::string value(field.substr(equals + 1));
      bool known = false;
      for (const TField& text : kTextFields)
        if (text.Name == name) {
          op.*text.Text = value;
          known = true;
        }
      int number = 0;
      if (!known) {
        // What is not a text field must be a number, so an unknown name fails here or at the end
        // of the chain below.
        if (!engine::TryStrToInt(value, number)) return false;
        if (name == "offset") op.Offset = static_cast<std::uint32_t>(number);
        else if (name == "size") op.Size = static_cast<std::uint32_t>(number);
        else if (name == "native") op.Native = number != 0;
        else if (name == "files") op.Files = number != 0;
        else if (name == "index") op.IconIndex = number;
        else if (name == "wait") op.Wait = number;
        else if (name == "show") op.Show = number;
        else return false;
      }
    }
    Plan.push_back(std::move(op));
  }
  return true;
}

}  // namespace bench
