// The plan report and the plan export: the open plan written as text.
#pragma once

// Writes plan_record as a report (action_code 10: the phase of last_key, '6' for all five) or
// as an export (action_code 45).
void PrintPlan();
