/*
 * Edits a list held in one string with ";" between its items; items are compared whole and with
 * case, and both functions return a new string.
 */
#include "app/AfpProtocol.h"

namespace app {

std::wstring AddAllowedProcess(std::wstring_view List, std::wstring_view Name) {
  if (List.empty()) return std::wstring(Name);
  std::wstring result(List);
  result += L';';
  result += Name;
  return result;
}

std::wstring RemoveAllowedProcess(std::wstring_view List, std::wstring_view Name) {
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = List.find(L';', begin);
    if (end == std::wstring_view::npos) end = List.size();
    if (List.substr(begin, end - begin) == Name) {
      std::wstring result(List);
      // For "a;b;c" and "b", begin is 2 and end 3: two characters go from index 1, leaving "a;c".
      if (begin > 0)
        result.erase(begin - 1, end - begin + 1);  // with the separator before it
      else
        result.erase(0, end < List.size() ? end + 1 : end);  // with the one after it, if any
      return result;
    }
    if (end == List.size()) return std::wstring(List);
    begin = end + 1;
  }
}

}  // namespace app
