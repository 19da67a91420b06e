// kavro-db dump: every record of one of the module's databases in key order, as CSV or JSON.
#include <iostream>

#include "layouts.h"
#include "tool.h"

namespace {

const char* const dump_help =
    "usage: kavro-db dump FILE.KDB [--format csv|json] [--raw] [--salvage]\n"
    "\n"
    "Prints every record of FILE.KDB in the order of its key, each field as text. FILE.KDB is\n"
    "one of SALESPLN, PHONE, CALENDAR, TICKLER, MONTHS, KAVHELP or KAVPARAM.KDB; its index\n"
    "lies beside it. A field of several slots (the phases of a plan, the hours of a day, the\n"
    "lines of a help text) gives one CSV column per slot, NAME_1, NAME_2 ..., or one JSON\n"
    "array. Texts end at their first NUL; numbers are 16-bit.\n"
    "Texts are written in UTF-8: the files hold code page 437, the PC's character set, and\n"
    "each byte is the character it shows there (byte 0x82 is \"é\"). With --raw, CSV keeps the\n"
    "files' bytes as they are and JSON gives each byte as the character of its number, 127\n"
    "and above as \\u escapes. CSV shows a plan's key as two columns, customer and\n"
    "plan_number; JSON shows the key whole. A day of CALENDAR or TICKLER is keyed by its\n"
    "day number (1994-01-01 is 1): \"0001\" ... \"9999\" (up to 2021-05-17), then \"A\" and three\n"
    "base-36 digits, \"A000\" ... \"AKGT\" (2021-05-18 ... 2093-12-31); its date is MM-DD-YY,\n"
    "\"94\" ... \"99\" for 1994 ... 1999 and \"00\" ... \"93\" for 2000 ... 2093.\n"
    "A database that kavro-db check finds damaged is refused (status 1); with --salvage the\n"
    "records that can still be read are printed all the same, with a warning, and the status\n"
    "is still 1, since they may not be the whole database. kavro-db repair mends it.\n"
    "The listing is printed as the records are read; a read that fails part way (a disk\n"
    "error) leaves it short, with the reason on the error stream and status 1.\n";

}  // namespace

int run_dump(int argc, char** argv) {
  const HoldsUntilDone holds;
  Arguments arguments;
  if (!parse_arguments("dump", argc, argv, {"--format", "--raw", "--salvage"},
                       dump_help, arguments))
    return 1;
  if (arguments.help) return 0;
  if (arguments.words.size() != 1) return fail("dump", "give one .KDB file (see --help)");
  const std::string format = arguments.format.empty() ? "csv" : arguments.format;
  if (format != "csv" && format != "json") {
    return fail("dump", "the format is csv or json, not " + format);
  }
  const std::string path = arguments.words[0];
  const DatabaseSchema* schema = schema_of("dump", path);
  if (schema == nullptr) return 1;
  // Each record is formatted as it is read and printed a few pages at a time, so the listing
  // takes the same memory for any database. A salvage may start again from the data file
  // alone when the walk fails part way, so its listing is printed once it is whole.
  ListingText listing(*find_layout(schema->data_file), format == "json", arguments.raw,
                      arguments.salvage ? nullptr : &std::cout);
  bool complete = false;
  if (!read_for_listing("dump", path, *schema, arguments.salvage, listing, complete)) return 1;
  std::cout << listing.finish();
  return std::cout.flush() && complete ? 0 : 1;
}
