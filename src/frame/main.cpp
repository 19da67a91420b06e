// The entry point of the Sales Cycle Planner module: checks that the shell started it,
// prepares the machine, reads the parameters and the launch vector, runs the planner and goes
// back to the shell.
#include <malloc.h>

#include <cstring>

#include "frame/parameters.h"
#include "frame/resources.h"
#include "frame/shared_state.h"
#include "frame/start.h"
#include "frame/way_out.h"

int main(int argc, char** argv) {
  if (!started_by_shell(argc, argv)) show_direct_start_screen(kModuleNumber);

  install_keyboard_traps();
  start_module_graphics();
  std::memset(shared_state.toggle_states, 0, sizeof(shared_state.toggle_states));
  load_fonts();

  for (int i = 0; i < 8; ++i) shared_state.fill_pattern[i] = (2 - i % 2) * 0x55;

  shared_state.help_box_y = 0;
  shared_state.help_box_x = 0;
  shared_state.program_code = kProgramPlanner;

  read_parameters();
  // The launch vector comes after the parameters: its printer state replaces theirs.
  read_launch_arguments(argc, argv);
  // Gives the heap's free blocks back to the system.
  malloc_trim(0);

  if (!straight_back_to_shell(argc, argv)) {
    const int program = program_of_launch_mode(shared_state.action_code);
    if (program != 0) {
      run_program_on_its_own(program);
    } else {
      run_planner_sequence();
    }
  }
  return_to_shell(0);
}
