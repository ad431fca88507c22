// Components with an owner that frees what it owns, as the wizard, the engine and the device layer
// build on. A component created through CreateOwned belongs to its owner and is destroyed with it,
// last created first.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Object.h"

namespace classlib {

// The class library's classes derive from the foundation's root object.
using foundation::TObject;

// Notification without arguments beyond the sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Life-cycle flags of a component: csLoading while its stored properties are being read,
// csDesigning when it runs inside a designer (never set by this program itself).
enum TComponentStateFlag : unsigned { csLoading = 1u, csDesigning = 2u };

class TComponent : public TObject {
 public:
  // Owner may be nullptr; the owner does not take ownership here (use CreateOwned for that).
  explicit TComponent(TComponent* owner) : owner_(owner) {}
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Components owned by this one, in creation order.
  std::size_t ComponentCount() const { return owned_.size(); }
  TComponent* Components(std::size_t index) const { return owned_.at(index).get(); }
  // First owned component whose name equals Name, ignoring ASCII letter case; nullptr when none.
  TComponent* FindComponent(std::string_view name) const;

  // Takes ownership of Component; it is destroyed with this component unless removed first.
  void InsertComponent(std::unique_ptr<TComponent> component);
  // Gives ownership of Component back to the caller; an empty pointer when it is not owned here.
  std::unique_ptr<TComponent> RemoveComponent(TComponent* component);

  unsigned ComponentState() const { return state_; }
  bool Loading() const { return (state_ & csLoading) != 0; }
  bool Designing() const { return (state_ & csDesigning) != 0; }
  void SetDesigning(bool on) { SetFlag(csDesigning, on); }

  // Reading stored properties (see LoadComponent): csLoading is set while the values are
  // assigned; Loaded runs once they all are.
  void BeginLoading() { SetFlag(csLoading, true); }
  void EndLoading(bool complete);

 protected:
  // Called once the stored property values have all been assigned; csLoading is already clear.
  virtual void Loaded() {}

 private:
  void SetFlag(unsigned flag, bool on) { state_ = on ? (state_ | flag) : (state_ & ~flag); }

  TComponent* owner_;
  std::string name_;
  unsigned state_ = 0;
  std::vector<std::unique_ptr<TComponent>> owned_;
};

// Creates a T owned by Owner (T's constructor receives &Owner first) and returns it.
template <class T, class... Args>
T& CreateOwned(TComponent& owner, Args&&... args) {
  auto component = std::make_unique<T>(&owner, std::forward<Args>(args)...);
  T& result = *component;
  owner.InsertComponent(std::move(component));
  return result;
}

// Stored properties, then Loaded: what reading a form resource does for one component. Assign
// sets the property values in their declaration order; when it throws, Loaded is not called.
void LoadComponent(TComponent& component, const std::function<void()>& assign);

}  // namespace classlib
