// Fixture for tests that drive the device layer through the stand-in sensor SDK and pre-boot
// store libraries, installed in the system folder of the test's private prefix clone.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/AES1610.h"
#include "devices/AES1610PBA.h"
#include "devices/SensorSdk.h"
#include "tests/devices/StandinFixture.h"

namespace devtest {

class SdkFixture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(InstallStandin(L"ATSC70.dll"));
    ASSERT_TRUE(InstallStandin(L"ATSC70PBA.dll"));
  }
  void SetUp() override { session_ = std::make_unique<StandinSession>(); }
  void TearDown() override {
    devices::UnloadSensorSDK();
    devices::UnloadPBALibrary();
    devices::ReleaseAES1610Unit();
    devices::TransactionActive = false;
    devices::SkipNextTouch = false;
    session_.reset();
  }
  // (Re)loads both libraries with Script, then empties the log.
  void Load(const std::string& script) {
    devices::UnloadSensorSDK();
    devices::UnloadPBALibrary();
    session_->Script(script);
    devices::LoadSensorSDK();
    devices::LoadPBALibrary();
    session_->ClearLog();
  }
  std::vector<std::string> Log() const { return session_->Log(); }
  std::vector<std::string> Calls(const std::string& name) const { return session_->Calls(name); }
  // The log's entry-point names only, in call order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const std::string& line : Log()) names.push_back(line.substr(0, line.find(' ')));
    return names;
  }
  void ClearLog() { session_->ClearLog(); }

  classlib::TComponent owner{nullptr};

 private:
  std::unique_ptr<StandinSession> session_;
};

}  // namespace devtest
