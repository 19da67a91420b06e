// The Sales Cycle Plan records of SALESPLN.KDB: loading the open plan into plan_record.
#pragma once

// Reads the plan whose key stands in the first 74 bytes of plan_record into plan_record. A
// database failure ends the module through return_to_shell (1).
void LoadPlan();
