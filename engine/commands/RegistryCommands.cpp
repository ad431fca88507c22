// The registry commands: REG creates a key or writes a value and deletes it when uninstalling;
// XRK deletes a key, and the second XRN entry one value, in every mode.
#include <windows.h>

#include <array>

#include "engine/commands/Commands.h"
#include "foundation/RegLib.h"
#include "foundation/StrLib.h"

namespace engine {

namespace {

// The predefined root keys, at $80000000 plus their position.
constexpr std::array<const char*, 7> kRegRoots{
    "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

// A REG line's operation below its root: the key alone, or a value of type 1, 2 or 3.
bool ApplyRegEntry(const TLineContext& Line, HKEY Root, const std::string& Text) {
  const bool uninstalling = Line.Mode == smUninstalling;
  try {
    const TRegItems items = RegLineItems(Text);
    const std::string &key = items.Key, &name = items.Name, &type = items.Type, &value = items.Value;
    if (items.KeyOnly) {
      if (uninstalling) {
        foundation::DeleteRegKey(Root, key);
        return true;
      }
      return foundation::OpenRegKey(Root, key, true, false) != nullptr;
    }
    if (type.empty()) return false;
    // What the registry operation itself reports does not count.
    switch (type[0]) {
      case '1':
        uninstalling ? foundation::DeleteRegValue(Root, key, name)
                     : foundation::WriteRegString(Root, key, name, value);
        return true;
      case '2': {
        if (uninstalling) {
          foundation::DeleteRegValue(Root, key, name);
          return true;
        }
        int number;
        if (!TryStrToInt(value, number)) return false;
        foundation::WriteRegInteger(Root, key, name, number);
        return true;
      }
      case '3':
        uninstalling ? foundation::RemoveRegMultiSzItem(Root, key, name, value)
                     : foundation::AddRegMultiSzItem(Root, key, name, value);
        return true;
      default:
        return false;
    }
  } catch (const std::exception&) {
    return false;  // a multi-string value that holds a string or an integer
  }
}

}  // namespace

TStepResult TCommands::Registry(TLineContext& Line) const {
  const TRegistryOp op = Line.As<TRegistryAction>().Op;
  std::string text = Line.Expand(Line.As<TRegistryAction>().Text);
  if (text.empty()) return {};
  const std::string rootName = foundation::GetItem(1, text, '\\');
  HKEY root = nullptr;
  if (!SplitRegRoot(text, root)) return Line.Fail(rcRegistryFailed);  // also when forced: no key to work on
  // Keys an installing line is about to create, so that undoing it removes them once empty.
  if (op == TRegistryOp::Write && Line.Mode != smUninstalling)
    Line.Notes().NoteKeys(rootName, foundation::GetItem(1, text, ','));
  bool ok;
  if (op == TRegistryOp::Write)
    ok = ApplyRegEntry(Line, root, text);
  else if (op == TRegistryOp::DeleteKey)
    // A key that is gone already is deleted: undoing or repeating the line must not fail.
    ok = foundation::DeleteRegKey(root, text) || !foundation::OpenRegKey(root, text, false, true);
  else
    ok = foundation::DeleteRegValue(root, foundation::GetItem(1, text, ','),
                                    foundation::GetItem(2, text, ','));
  TStepResult result;
  if (!ok) {
    result = Line.Fail(rcRegistryFailed);
    if (result.Ended) return result;
  }
  Line.Detail(text);
  return result;
}

bool SplitRegRoot(std::string& Path, HKEY& Root) {
  const std::string first = foundation::GetItem(1, Path, '\\');
  for (std::size_t i = 0; i < kRegRoots.size(); ++i) {
    if (first != kRegRoots[i]) continue;
    Root = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u + i));
    Path = foundation::DeleteItem(1, Path, '\\');
    return true;
  }
  Root = nullptr;
  return false;
}

}  // namespace engine
