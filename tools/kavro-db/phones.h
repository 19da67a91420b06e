// The phone list PHONE.KDB as the data tool fills and lists it, from CSV rows (import-phones)
// and from vCards (import-vcard): the checks of a person's fields and the adding of a person.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "input.h"
#include "tool.h"

// PHONE.KDB of the current directory or of --dir.
std::filesystem::path phone_path(const Arguments& arguments);

// A person's name as a record holds it (in the files' bytes).
std::string name_of(const std::string& record);

// The record of a person's five texts, name, title, company, phone and fax, in the files'
// bytes. Each text must fit its field and hold no control character, and the name must not be
// empty; each problem is added at the line of its text (lines[f]).
std::string phone_record_of(const std::vector<std::string>& texts, const std::vector<int>& lines,
                            std::vector<InputProblem>& problems);

// Adds a person's record to the load; false, with the problem at line, when the name is on
// the list already or on an earlier line of the input.
bool add_person(Loading& loading, const std::string& record, int line, InputProblem& problem);
