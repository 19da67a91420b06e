// kavro-db: the data tool of the organizer. It does with the module's database files what the
// suite's other programs would do (make a ready data directory, fill the phone list) and what
// their users need besides (export, dump, check and repair).
#include <iostream>
#include <string>

#include "engine/block_file.h"
#include "engine/file_io.h"
#include "tool.h"

namespace {

const char* const usage =
    "usage: kavro-db COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands (kavro-db COMMAND --help tells more):\n"
    "  init DIR                     make a ready data directory\n"
    "  import-phones FILE.csv       add people to the phone list PHONE.KDB\n"
    "  export-phones FILE.csv       write the phone list as CSV\n"
    "  import-vcard FILE.vcf        add the people of vCards to the phone list\n"
    "  export-vcard FILE.vcf        write the phone list as vCards\n"
    "  import-help DIR              compile the help sources of DIR into KAVHELP.KDB\n"
    "  export-ics CALENDAR.KDB FILE.ics  write the Calendar's events as iCalendar\n"
    "  dump FILE.KDB                print every record of a database (--format csv|json)\n"
    "  load FILE.KDB [INPUT]        build a database from what dump printed\n"
    "  check FILE.KDB               check a database's files and report every fault\n"
    "  repair FILE.KDB              mend a database left damaged by an interrupted update\n"
    "Texts outside the database files are UTF-8; the files keep code page 437.\n"
    "Exit status: 0 on success, 1 on any failure.\n";

}  // namespace

int main(int argc, char** argv) {
  // The tool reads whole databases of any size, in key order, so its memory must not grow with
  // them: the engine reads their blocks with a system call each instead of through mappings,
  // and the pages the checker has read from its mappings of a damaged database go back to the
  // page cache every few megabytes.
  set_block_file_mapping(false);
  set_file_map_budget(std::size_t{8} << 20);
  if (argc < 2) {
    std::cerr << usage;
    return 1;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << usage;
    return 0;
  }
  if (command == "init") return run_init(argc, argv);
  if (command == "import-phones") return run_import_phones(argc, argv);
  if (command == "export-phones") return run_export_phones(argc, argv);
  if (command == "import-vcard") return run_import_vcard(argc, argv);
  if (command == "export-vcard") return run_export_vcard(argc, argv);
  if (command == "import-help") return run_import_help(argc, argv);
  if (command == "export-ics") return run_export_ics(argc, argv);
  if (command == "dump") return run_dump(argc, argv);
  if (command == "load") return run_load(argc, argv);
  if (command == "check") return run_check(argc, argv);
  if (command == "repair") return run_repair(argc, argv);
  std::cerr << "kavro-db: unknown command " << command << "\n\n" << usage;
  return 1;
}
