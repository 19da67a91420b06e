// The fixture of the module's whole runs: a data directory made by kavro-db init with a
// recorder as the shell, the module started on a launch vector with a script of input, the
// screen shots it takes compared with each other and with reviewed pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "support/golden.h"
#include "support/whole_run.h"

namespace module_run {

namespace fs = whole_run::fs;

inline std::unique_ptr<platform::Page> ReadShot(const fs::path& shot) {
  auto page = std::make_unique<platform::Page>();
  EXPECT_TRUE(platform::read_png(shot.string(), *page)) << "no shot " << shot;
  return page;
}

// Two shots are the same picture; otherwise names the first differing pixel.
inline ::testing::AssertionResult SameShots(const fs::path& a, const fs::path& b) {
  const auto first = ReadShot(a);
  const auto second = ReadShot(b);
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (first->pixel[y][x] != second->pixel[y][x]) {
        return ::testing::AssertionFailure()
               << a.filename() << " and " << b.filename() << " differ first at (" << x << ","
               << y << "): " << int{first->pixel[y][x]} << " and " << int{second->pixel[y][x]};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The shot against tests/golden/NAME.png (support/golden.h).
inline void ExpectShotMatchesGolden(const fs::path& shot, const std::string& name) {
  golden::ExpectShotMatches(shot, name);
}

class ModuleRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const whole_run::Result init = whole_run::run(whole_run::built_program("kavro-db"),
                                                  {"kavro-db", "init", "."}, data());
    ASSERT_EQ(init.exit_code, 0) << init.err;
    shell_ = whole_run::write_argument_recorder(directory_.root() / "shell", ShellRecord());
  }

  fs::path root() const { return directory_.root(); }
  fs::path data() const { return directory_.data(); }
  // What the shell was started with is recorded here.
  fs::path ShellRecord() const { return directory_.root() / "shell-arguments"; }
  fs::path Shot(const std::string& name) const { return directory_.root() / (name + ".png"); }
  // The script line that shoots the screen as `name`.
  std::string ShotLine(const std::string& name) const {
    return "shot " + Shot(name).string() + "\n";
  }

  // Runs the module with the launch vector's arguments after the program's name and the
  // script, headless, with the recorder as the shell; the module must end well.
  whole_run::Result RunModule(const std::vector<std::string>& vector, const std::string& script,
                              std::vector<whole_run::Setting> more = {}) const {
    const fs::path script_file = directory_.root() / "keys.txt";
    whole_run::write_file(script_file, script);
    more.push_back({"KAVRO_SHELL", shell_.string()});
    more.push_back({"KAVRO_SCRIPT", script_file.string()});
    std::vector<std::string> arguments = {"kavro11"};
    arguments.insert(arguments.end(), vector.begin(), vector.end());
    whole_run::Result result = whole_run::run(whole_run::built_program("kavro11"), arguments,
                                              data(), whole_run::headless(more));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result;
  }

  // Runs the action with the data directory as the current one, as the module has it.
  template <typename Action>
  void InData(Action action) const {
    const fs::path old = fs::current_path();
    fs::current_path(data());
    action();
    fs::current_path(old);
  }

 private:
  whole_run::TemporaryDirectory directory_;
  fs::path shell_;
};

}  // namespace module_run
