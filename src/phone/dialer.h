// The modem dialer: the "Phone Dialer Action Window" over the phone card, which has a
// Hayes-compatible modem on COM1 dial the card's number and hands the line over to the user's
// telephone, and the entry of the user's own area code.
#pragma once

#include <string>

// The window over the card until the user dials, or leaves it; in the Phone pop-up it leaves
// action_code 99.
void RunDialer();

// Dials shared_state.dial_number on COM1: opens the port, waits for the modem, sets it up,
// dials, reads the modem's result and closes the port on every way out. A key cancels.
void DialNumber();

// Sends the string to the modem ("!" as carriage return, a space after a pause of 4 ticks,
// "~" as a space after 9 ticks, letters in upper case) and reads the modem's echo, drawing the
// echoed digits on the status line when show is set. 0 when sent, 1 when a key cancelled it,
// or the port's negative error code.
int SendModemString(const char* s, bool show);

// Reads the modem's answer: 1 when it is the text, 0 when it is not or nothing came, or the
// port's negative error code.
int ExpectModemReply(const char* t);

// Ends a dial attempt: a break on the line, "Terminating: " and the reason on the status line,
// and the port closed.
void TerminateDial(const char* reason);

// Asks for the user's local area code and stores it in the organizer parameters. Only three
// digits are taken; an empty or short entry, or ESC, keeps the code as it was.
void SetAreaCode();

// The card's number as it is stored: its printable characters (at most 25) without blanks at
// the end; "" when the field holds no number.
std::string CardPhoneNumber(const char* stored);

// The dial string of a card's number. Blanks and parentheses are dropped first, and the
// number's leading digits (dashes aside) are read as one number: seven digits are a local
// number, dialed NNN-NNNN; ten digits, or eleven beginning with 1, hold an area code AAA and
// are dialed 1-AAA-NNN-NNNN, or 1-NNN-NNNN when AAA is the user's own area code. What follows
// them (pauses ",", "*", "#", an extension) is dialed as it stands; a number whose leading
// digits are none of these forms is dialed as it stands. False when the number holds anything
// a dial string may not hold (only digits and "-", ",", "*", "#"): such a number is not dialed.
bool DialStringOf(const std::string& number, const char* local_area_code, std::string& dial);

// What the window's number line shows: the dial string, or the number as stored when it
// cannot be dialed.
std::string ShownPhoneNumber(const std::string& number, const char* local_area_code);

// The kit's error text made to fit `width` pixels in the current font: a device name that
// would make it wider is shortened in its middle, so that the words around it stay whole.
std::string FittedPortErrorText(const std::string& text, const std::string& device, int width);
