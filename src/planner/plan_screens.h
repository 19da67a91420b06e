// The Sales Cycle Planner's screens: the plan list in which a plan is chosen, and the five
// phase screens in which its answers are entered.
#pragma once

// The plan list. Leaves customer_slot at the chosen entry of customer_names, or sets
// action_code to 99 when the user leaves.
void RunPlanList();

// The screen of the first phase, Prospect.
void RunProspectScreen();
// The screen of phase `phase` (1 Qualify .. 4 Closing).
void RunPhaseScreen(int phase);

// Both return with last_key holding the digit of the next phase to open and screen_result 199
// (next phase) or 499 (previous phase), or with another screen_result when the planner ends.

// The title of the phase screen of `phase` (0 Prospect .. 4 Closing) at the top of the work
// area; the Prospect title moves right while the keycon display is off.
void DrawPhaseHeading(int phase);

// Draws the whole screen of phase `phase` (0 Prospect .. 4 Closing) for the plan in
// plan_record, as the phase opens: the work area, its keycons, the form and every answer.
void DrawPhaseScreen(int phase);
