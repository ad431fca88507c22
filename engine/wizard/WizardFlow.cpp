#include "engine/wizard/WizardFlow.h"

namespace engine {

int TWizardFlow::IndexOf(std::string_view Name) const {
  for (std::size_t i = 0; i < Pages.Count(); ++i)
    if (Pages.Strings(i) == Name) return static_cast<int>(i);
  return -1;
}

std::string TWizardFlow::PageName(int Idx) const {
  if (Idx < 0 || Idx >= static_cast<int>(Pages.Count())) return {};
  return Pages.Strings(static_cast<std::size_t>(Idx));
}

int TWizardFlow::InsertAfter(std::string_view AfterName, const std::string& NewName,
                             foundation::TObject* View) {
  const int idx = Pages.IndexOf(AfterName);
  if (idx >= 0) Pages.Insert(static_cast<std::size_t>(idx) + 1, NewName, View);
  return idx;
}

void TWizardFlow::Remove(std::string_view Name) {
  const int idx = IndexOf(Name);
  if (idx >= 0) Pages.Delete(static_cast<std::size_t>(idx));
}

void MarkPages(TPageMarks& Marks, TPageMove Move, const std::string& Page, const std::string& Target) {
  switch (Move) {
    case TPageMove::Next:
      Marks.MarkDone(Page);
      break;
    case TPageMove::Back:
      Marks.Unmark(Target);
      break;
    case TPageMove::End:
      Marks.EndJournals();
      break;
  }
}

}  // namespace engine
