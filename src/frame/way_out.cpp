// The ways out of the module: the shell overlaid in its place, or an orderly end in DOS.
#include "frame/way_out.h"

#include "frame/resources.h"
#include "frame/screen_store.h"
#include "frame/shared_state.h"
#include "platform/platform.h"
#include "ui/drawing.h"
#include "ui/windows.h"

namespace {
int returning_program = kProgramPlanner;
}  // namespace

void set_returning_program(int program_code) { returning_program = program_code; }

std::vector<std::string> return_vector() {
  return {"0",
          "KAVRO.EXE",
          "10",
          std::to_string(returning_program),
          shared_state.hover_help_on == 1 ? "1" : "0",
          "0",
          "0",
          shared_state.pointer_style == 2 ? "2" : "1"};
}

void return_to_shell(int style) {
  std::vector<std::string> arguments = return_vector();
  ClearWorkArea(style == 1 ? 10 : 3);
  ShowMessage(97);
  remove_keyboard_traps();
  free_fonts();
  if (style == 0 && disk_store_installed()) uninstall_disk_store();
  platform::exec_overlay(platform::shell_program(), arguments);
  abort_to_dos();
}

void abort_to_dos() {
  // The notice needs the fonts that the way back to the shell has just freed.
  load_fonts();
  ShowStartNotice(0);
  free_fonts();
  remove_keyboard_traps();
  restore_text_mode();
  clean_videobuf();
  platform::remove_directory("VIDEOBUF");
  platform::run_command("cls");
  platform::exit_program(0);
}
