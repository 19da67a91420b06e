// The screen fixture run inside a fresh data directory that is the current directory for the
// test, as the module works in its own: the databases a test makes land there and go with it.
#pragma once

#include <cstdlib>

#include "platform/platform.h"
#include "support/screen_fixture.h"
#include "support/whole_run.h"

class DataDirectoryScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    old_directory_ = whole_run::fs::current_path();
    whole_run::fs::current_path(directory_.data());
    Script("");
  }
  void TearDown() override {
    whole_run::fs::current_path(old_directory_);
    unsetenv("KAVRO_SCRIPT");
    platform::stop_backend();
  }

  const whole_run::TemporaryDirectory& directory() const { return directory_; }

 private:
  whole_run::TemporaryDirectory directory_;
  whole_run::fs::path old_directory_;
};
