// The wizard's page flow without controls: the pages in wizard order (each with the view that
// shows it), the page on show, the pages Next and Back lead to, and the journal marks that the
// buttons leave on the pages. Portable: the frame shows the flow, a silent run walks it.
#pragma once

#include <string>
#include <string_view>

#include "foundation/StringList.h"

namespace engine {

// How a button press moves through the flow, as the page marks see it.
enum class TPageMove { Next, Back, End };

// The journal's page marks: a page left by Next is marked done, the page Back returns to loses
// its mark, and any other button ends the run's journals.
class TPageMarks {
 public:
  virtual ~TPageMarks() = default;
  virtual void MarkDone(const std::string& Page) = 0;
  virtual void Unmark(const std::string& Page) = 0;
  virtual void EndJournals() = 0;
  virtual bool IsDone(const std::string& Page) const = 0;
};

class TWizardFlow {
 public:
  // Page names in wizard order; each item's object is the page's view.
  foundation::TStringList Pages;
  // Index of the page on show.
  int Current = 0;

  // Index of the first page named exactly Name (letter case counts); -1 when absent.
  int IndexOf(std::string_view Name) const;
  // The name of page Idx; empty outside the page list.
  std::string PageName(int Idx) const;
  std::string CurrentName() const { return PageName(Current); }
  // The pages Next and Back lead to from the page on show; empty when there is none.
  std::string NextTarget() const { return PageName(Current + 1); }
  std::string PreviousTarget() const { return PageName(Current - 1); }
  // A page follows the page on show.
  bool HasNext() const { return Current <= static_cast<int>(Pages.Count()) - 2; }
  // The page on show is the last one.
  bool IsLast() const { return Current == static_cast<int>(Pages.Count()) - 1; }
  // The page list has a page "Finish" (in any letter case of A-Z).
  bool HasFinish() const { return Pages.IndexOf("Finish") >= 0; }
  // Puts NewName with View after the page AfterName (found in any letter case); the index of
  // AfterName, or -1 (nothing inserted).
  int InsertAfter(std::string_view AfterName, const std::string& NewName, foundation::TObject* View);
  // Takes the page named exactly Name out of the list, when it is there.
  void Remove(std::string_view Name);
};

// Leaves the marks of a button press on Page (the page pressed on) and Target (the page the
// button leads to): Next marks Page done, Back takes Target's mark, End ends the journals.
void MarkPages(TPageMarks& Marks, TPageMove Move, const std::string& Page, const std::string& Target);

}  // namespace engine
