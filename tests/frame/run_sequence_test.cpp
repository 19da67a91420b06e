// The planner's run sequence for a new plan named by the shell, run in a child process on a
// headless screen whose first screen is left with Esc: the customer's text goes into the key
// field of the plan record and nowhere past it. A new plan without a customer is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/resources.h"
#include "frame/shared_state.h"
#include "frame/start.h"
#include "platform/graphics.h"
#include "support/golden.h"
#include "support/whole_run.h"

namespace {

// 0 when the plan record holds exactly the customer's first 73 characters, its NUL, and
// nothing written after the 74-byte key field.
int plan_key_check(const std::string& customer) {
  std::string expected = customer.substr(0, 73);
  if (std::string(shared_state.plan_record) != expected) return 1;
  for (std::size_t i = 74; i < sizeof(shared_state.plan_record); ++i) {
    if (shared_state.plan_record[i] != 0) return 2;
  }
  return 0;
}

class RunSequenceTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RunSequenceTest, NewPlanCustomerFillsOnlyKeyField) {
  whole_run::TemporaryDirectory directory;
  directory.copy_fonts();
  whole_run::fs::path script = directory.root() / "keys.txt";
  whole_run::write_file(script, "key ESC\n");
  const std::string customer = GetParam();

  EXPECT_EXIT(
      {
        if (chdir(directory.data().c_str()) != 0) std::exit(10);
        setenv("KAVRO_VIDEO", "headless", 1);
        setenv("KAVRO_SCRIPT", script.c_str(), 1);
        // The shell it goes back to (Esc on the phase menu) ends at once.
        setenv("KAVRO_SHELL", "/bin/true", 1);
        reset_shared_state();
        start_module_graphics();
        load_fonts();
        shared_state.program_code = 9;  // as start-up sets it: the phase menu is the planner's
        shared_state.action_code = 15;
        shared_state.planner_phase_set = 1;
        shared_state.customer_slot = 4;
        std::strcpy(shared_state.customer_names[4], customer.c_str());
        run_planner_sequence();
        std::exit(plan_key_check(customer));
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Customers, RunSequenceTest,
                         ::testing::Values(std::string("ACME CORP"), std::string(73, 'K'),
                                           std::string(104, 'L')),
                         [](const auto& info) { return "Length" + std::to_string(info.param.size()); });

// The shell asks for a new plan but names no customer (position 6 missing, empty or blank):
// the module says so, stores nothing and goes back to the shell.
TEST(MissingCustomerTest, ANewPlanWithoutACustomerIsRefused) {
  const std::vector<std::vector<std::string>> vectors = {
      {"kavro11", "KAVRO11.EXE", "15", "15"},
      {"kavro11", "KAVRO11.EXE", "0", "15", "0", "0", "", "3", "1"},
      {"kavro11", "KAVRO11.EXE", "0", "15", "0", "0", "\x1F\x1F ", "2", "1"},
  };
  for (const std::vector<std::string>& vector : vectors) {
    SCOPED_TRACE("position 6 \"" + (vector.size() > 6 ? vector[6] : std::string("none")) + "\"");
    whole_run::TemporaryDirectory directory;
    directory.copy_fonts();
    const whole_run::fs::path shot = directory.root() / "window.png";
    const whole_run::fs::path script = directory.root() / "keys.txt";
    whole_run::write_file(script, "shot " + shot.string() + "\nkey x\n");
    const whole_run::fs::path record = directory.root() / "shell-arguments.txt";
    const whole_run::fs::path shell =
        whole_run::write_argument_recorder(directory.root() / "shell", record);
    whole_run::Result result = whole_run::run(
        whole_run::built_program("kavro11"), vector, directory.data(),
        whole_run::headless({{"KAVRO_SCRIPT", script.string()}, {"KAVRO_SHELL", shell.string()}}));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(whole_run::recorded_arguments(record),
              (std::vector<std::string>{"KAVRO.EXE", "10", "9", "0", "0", "0", "1"}));
    EXPECT_FALSE(whole_run::fs::exists(directory.data() / "SALESPLN.KDB"));
    golden::ExpectShotMatches(shot, "missing-customer");
  }
}

}  // namespace
