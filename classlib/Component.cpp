/*
 * Keeps a tree of components in which each owner holds its children through unique_ptr, while the
 * children point back with a plain owner_ pointer. Inserting and removing keep the two sides in
 * step. Loading brackets the assignment of stored values with a flag that is cleared on failure
 * too.
 */
#include "classlib/Component.h"

#include <algorithm>

#include "foundation/StrLib.h"

namespace classlib {

TComponent::~TComponent() {
  // Last created first, so a component never outlives one it was created after and may use.
  while (!owned_.empty()) {
    // The component leaves the list before its destructor runs, so code called from there finds no
    // half-destroyed entry in owned_.
    std::unique_ptr<TComponent> last = std::move(owned_.back());
    owned_.pop_back();
    last.reset();
  }
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const auto& c : owned_)
    if (foundation::SameTextAscii(c->Name(), name)) return c.get();
  return nullptr;
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  if (!component) return;
  component->owner_ = this;
  owned_.push_back(std::move(component));
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* component) {
  auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& c) { return c.get() == component; });
  if (it == owned_.end()) return {};
  std::unique_ptr<TComponent> result = std::move(*it);
  owned_.erase(it);
  result->owner_ = nullptr;
  return result;
}

void TComponent::EndLoading(bool complete) {
  SetFlag(csLoading, false);
  if (complete) Loaded();
}

void LoadComponent(TComponent& component, const std::function<void()>& assign) {
  component.BeginLoading();
  try {
    if (assign) assign();
  } catch (...) {
    component.EndLoading(false);
    throw;
  }
  component.EndLoading(true);
}

}  // namespace classlib
