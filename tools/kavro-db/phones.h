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
// bytes. The name's blanks are tidied (none at its ends, one between words); each text must fit
// its field and hold no control character, and the name must not be empty; each problem is
// added at the line of its text (lines[f]).
std::string phone_record_of(const std::vector<std::string>& texts, const std::vector<int>& lines,
                            std::vector<InputProblem>& problems);

// Adds a person's record to the load; false, with the problem at line, when the name is on
// the list already or on an earlier line of the input.
bool add_person(Loading& loading, const std::string& record, int line, InputProblem& problem);

// Ends an import into the phone list: the list is written when the whole input was good, and
// the count of people imported is said. The command's status.
int end_import(Loading& loading);

// The phone list of the command's --dir for an export, with --salvage what can still be read
// of a damaged one (complete false then).
bool read_phone_list(const std::string& command, const Arguments& arguments,
                     std::vector<std::string>& records, bool& complete);

// Writes an export of the phone list to file ("-": the standard output) and says how many
// people it holds. The command's status: 1 as well when the list was read only in part.
int write_export(const std::string& command, const std::string& file, const std::string& text,
                 std::size_t people, bool complete);
