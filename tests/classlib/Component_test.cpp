/*
 * Checks how components own, release, find and load one another. Probe components write their
 * destruction and their Loaded call into a log that the test holds, and the tests compare that log
 * with the expected order. The log is declared before the components because they write to it
 * while being destroyed.
 */
#include "classlib/Component.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using classlib::CreateOwned;
using classlib::TComponent;

// Records its destruction and its Loaded call in a shared log.
class Probe : public TComponent {
 public:
  Probe(TComponent* owner, std::string tag, std::vector<std::string>& log)
      : TComponent(owner), tag_(std::move(tag)), log_(log) {
    SetName(tag_);
  }
  ~Probe() override { log_.push_back("free " + tag_); }
  // Starts as true, so a test that finds false knows that Loaded ran and that loading was already
  // over by then.
  bool loadingSeenInLoaded = true;

 protected:
  void Loaded() override {
    loadingSeenInLoaded = Loading();
    log_.push_back("loaded " + tag_);
  }

 private:
  std::string tag_;
  std::vector<std::string>& log_;
};

TEST(Component, OwnerFreesOwnedComponentsLastCreatedFirst) {
  std::vector<std::string> log;
  {
    TComponent root(nullptr);
    Probe& a = CreateOwned<Probe>(root, "a", log);
    CreateOwned<Probe>(a, "a1", log);
    CreateOwned<Probe>(root, "b", log);
    EXPECT_EQ(root.ComponentCount(), 2u);
    EXPECT_EQ(a.Owner(), &root);
  }
  // "free a" comes before "free a1" because the destructor body of Probe logs first and the owned
  // components go afterwards, in the base class.
  EXPECT_EQ(log, (std::vector<std::string>{"free b", "free a", "free a1"}));
}

TEST(Component, RemovedComponentIsNoLongerFreedByItsOwner) {
  std::vector<std::string> log;
  std::unique_ptr<TComponent> kept;
  {
    TComponent root(nullptr);
    Probe& a = CreateOwned<Probe>(root, "a", log);
    // Ownership passes to the returned pointer, so the probe outlives root and is freed only by
    // the reset below.
    kept = root.RemoveComponent(&a);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Owner(), nullptr);
    EXPECT_FALSE(root.RemoveComponent(&a));  // not owned any more
  }
  EXPECT_TRUE(log.empty());
  kept.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"free a"}));
}

TEST(Component, FindComponentIgnoresAsciiCaseAndEmptyNames) {
  std::vector<std::string> log;
  TComponent root(nullptr);
  Probe& sheet = CreateOwned<Probe>(root, "tsWelcome", log);
  CreateOwned<TComponent>(root);  // unnamed
  EXPECT_EQ(root.FindComponent("TSWELCOME"), &sheet);
  EXPECT_EQ(root.FindComponent("tsWelcom"), nullptr);
  EXPECT_EQ(root.FindComponent(""), nullptr);
}

TEST(Component, LoadComponentAssignsWhileLoadingThenCallsLoaded) {
  std::vector<std::string> log;
  Probe probe(nullptr, "p", log);
  bool loadingDuringAssign = false;
  classlib::LoadComponent(probe, [&] {
    loadingDuringAssign = probe.Loading();
    log.push_back("assign");
  });
  EXPECT_TRUE(loadingDuringAssign);
  EXPECT_FALSE(probe.Loading());
  EXPECT_FALSE(probe.loadingSeenInLoaded);
  EXPECT_EQ(log, (std::vector<std::string>{"assign", "loaded p"}));
}

TEST(Component, LoadComponentThatThrowsSkipsLoaded) {
  std::vector<std::string> log;
  Probe probe(nullptr, "p", log);
  // The exception reaches the caller, but the loading state still has to be cleared on the way
  // out.
  EXPECT_THROW(classlib::LoadComponent(probe, [] { throw std::runtime_error("bad value"); }),
               std::runtime_error);
  EXPECT_FALSE(probe.Loading());
  EXPECT_TRUE(log.empty());
}

}  // namespace
