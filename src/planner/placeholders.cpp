// Stand-ins for the planner's screens that are not built yet. Each says so on a cleared work
// area, waits for a key and leaves, so that the module goes back to the shell. This file goes
// when the screens arrive.
#include "frame/shared_state.h"
#include "frame/start.h"
#include "menus/main_menu.h"
#include "planner/plan_printing.h"
#include "planner/plan_records.h"
#include "planner/plan_screens.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/drawing.h"

namespace {

void ShowNotBuilt(const char* what) {
  ClearWorkArea(15);
  SetHeadingStyle(5, platform::kAlignCentre);
  platform::draw_text(320, 160, what);
  platform::draw_text(320, 200, "Press any key");
  // An extended key comes as 0 and then its scan code: take both.
  if (platform::read_key() == 0) platform::read_key();
}

const char* const kPhaseScreenNotBuilt[] = {
    "Prospect phase screen: not built yet", "Qualify phase screen: not built yet",
    "Verify phase screen: not built yet", "Commit phase screen: not built yet",
    "Closing phase screen: not built yet"};

void LeavePhaseScreen() {
  shared_state.screen_result = 0;
  shared_state.last_key = 0;
  shared_state.action_code = 99;
}

}  // namespace

void RunPlanList() {
  ShowNotBuilt("Customer selection: not built yet");
  shared_state.action_code = 99;
}

void RunProspectScreen() {
  ShowNotBuilt(kPhaseScreenNotBuilt[0]);
  LeavePhaseScreen();
}

void RunPhaseScreen(int phase) {
  ShowNotBuilt(phase >= 1 && phase <= 4 ? kPhaseScreenNotBuilt[phase] : "Phase screen: not built yet");
  LeavePhaseScreen();
}

void PrintPlan() { ShowNotBuilt("Plan printing: not built yet"); }
