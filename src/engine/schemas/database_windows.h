// The two windows through which every database failure is shown to the user: the numbered
// database error window and the "Database Doesn't Exist" window. Both wait for any key and
// give back the screen area they covered.
#pragma once

// The "Status Window" naming the failed operation and the database by code (7 .. 73 by
// operation and database, 100 a failed key search, 250 a pop-up that cannot save the screen).
// A locking code (12, 17, 18, 19, 61, 71) shown while the engine's error is 11, that is after
// lock_with_retry found the database taken by another program through all its attempts, gives
// the "in use" window instead: the database's name, "Database in Use", "Please Try Again".
// Any code shown while the engine's error says what is wrong and what to do gives a window
// of three lines instead: the database's name (or "Error" and the operation where the code
// names none), what is wrong and what to do: "Disk Full" / "Nothing Was Saved" (error 28),
// "Cannot Write in" / "this Directory" (1, 13, 30), "Database Damaged" / "Run kavro-db repair"
// (the engine's codes of damage).
void show_database_error(int code);

// "Error Opening / NAME Database / Database Doesn't Exist": code 10 the help database,
// code 11 the months database.
void show_database_missing(int code);
