// Whole runs of kavro-db import-vcard and export-vcard: the address books' own exports
// (tests/fixtures/address-books: vCard 3.0 as a desktop address book writes it, 4.0 as a mail
// program does, with folded lines, TYPE parameters, several TELs, UTF-8 and several cards)
// become the phone list, which goes out as vCard 4.0 and comes back the same; a bad card is
// reported by line (and column) and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_support.h"
#include "engine/schemas/databases.h"
#include "tool_support.h"

namespace {

namespace fs = std::filesystem;
using data_test::kavro_db;
using data_test::listing;

const fs::path kAddressBooks = fs::path(KAVRO_SOURCE_DIR) / "tests" / "fixtures" / "address-books";

class KavroDbVcard : public ::testing::Test {
 protected:
  fs::path dir() const { return temporary_.data(); }
  std::string phone_list() const {
    whole_run::Result listed = kavro_db({"export-phones", "-"}, dir());
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    return listed.out;
  }
  data_test::ScratchDirectory temporary_;
};

// The list the two address books give: names surname first, the first TEL that is no fax as
// the phone and the first fax as the fax, ORG's parts as one company, escapes undone, and
// nothing of the cards' other lines (notes with characters the code page lacks, photos,
// addresses).
const std::string kAddressBookList =
    "name,title,company,phone,fax\n"
    "Central Café,,Café Central,+43 1 5333763,\n"
    "Lefèvre François,,Lefèvre & Fils,+33-1-55-55-02-10 ext. 12,+33-1-55-55-02-11\n"
    "Müller Jürgen,Geschäftsführer,\"Müller & Söhne GmbH, Vertrieb\",+49 171 5550123,"
    "+49 89 5550199\n"
    "Nuñez Carlos,Director de Ventas,\"Nuñez y Hijos, S.A.\",(555) 012-3456,(555) 012-3457\n"
    "Pérez García Ana,Jefa de Compras,Distribuciones Peña S.L.,+34 91 555 01 23,"
    "+34 91 555 01 24\n"
    "Zola Émile,Écrivain,\"Éditions Charpentier et Fasquelle, Paris, Service des auteurs\","
    "+33 1 55 55 01 23,+33 1 55 55 01 99\n";

TEST_F(KavroDbVcard, AddressBooksImportExportAndImportAgainToTheSameList) {
  whole_run::Result apple =
      kavro_db({"import-vcard", (kAddressBooks / "apple-contacts-3.0.vcf").string()}, dir());
  ASSERT_EQ(apple.exit_code, 0) << apple.err;
  EXPECT_EQ(apple.out, "imported 4 people into ./PHONE.KDB (4 on the list)\n");
  whole_run::Result thunderbird =
      kavro_db({"import-vcard", (kAddressBooks / "thunderbird-4.0.vcf").string()}, dir());
  ASSERT_EQ(thunderbird.exit_code, 0) << thunderbird.err;
  EXPECT_EQ(thunderbird.out, "imported 2 people into ./PHONE.KDB (6 on the list)\n");
  EXPECT_EQ(phone_list(), kAddressBookList);

  // The list keeps the code page's bytes: "Müller Jürgen" with 0x81 for each u umlaut.
  const std::vector<std::string> imported =
      data_test::read_records(dir() / "PHONE.KDB", *find_database_schema("PHONE.KDB"));
  ASSERT_EQ(imported.size(), 6u);
  EXPECT_EQ(data_test::text_of(imported[2], phone_fields[0]), "M\x81ller J\x81rgen");

  whole_run::Result exported = kavro_db({"export-vcard", "list.vcf"}, dir());
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_EQ(exported.out, "exported 6 people to list.vcf\n");
  const std::string vcf = data_test::file_bytes(dir() / "list.vcf");
  // A card of vCard 4.0 in UTF-8, FN as the list shows the name, N surname first, ORG escaped.
  EXPECT_NE(vcf.find("BEGIN:VCARD\r\nVERSION:4.0\r\n"
                     "PRODID:-//Kavro//Sales Cycle Planner Phone List//EN\r\n"
                     "FN:Jürgen Müller\r\nN:Müller;Jürgen;;;\r\nTITLE:Geschäftsführer\r\n"
                     "ORG:Müller & Söhne GmbH\\, Vertrieb\r\n"
                     "TEL;TYPE=voice;VALUE=text:+49 171 5550123\r\n"
                     "TEL;TYPE=fax;VALUE=text:+49 89 5550199\r\nEND:VCARD\r\n"),
            std::string::npos)
      << vcf;

  // Read back, in place of the list and into a new one alike.
  whole_run::Result again = kavro_db({"import-vcard", "list.vcf", "--replace"}, dir());
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(phone_list(), kAddressBookList);
  EXPECT_EQ(data_test::read_records(dir() / "PHONE.KDB", *find_database_schema("PHONE.KDB")),
            imported);
  fs::create_directory(dir() / "new");
  ASSERT_EQ(kavro_db({"import-vcard", "list.vcf", "--dir", "new"}, dir()).exit_code, 0);
  EXPECT_EQ(data_test::read_records(dir() / "new" / "PHONE.KDB", *find_database_schema("PHONE.KDB")),
            imported);
}

// Texts that need escapes and lines that need folding (70 e acutes are 140 octets) go out and
// come back as they were.
TEST_F(KavroDbVcard, EscapedAndFoldedTextsComeBack) {
  std::string accents;
  for (int i = 0; i < 70; ++i) accents += "é";
  whole_run::write_file(dir() / "in.csv", "name,title,company,phone,fax\n"
                                          "\"Çelik Ünal, Jr.\",\"a;b\\c,d\"," + accents +
                                              ",\"1,2\",\n");
  ASSERT_EQ(kavro_db({"import-phones", "in.csv"}, dir()).exit_code, 0);
  const std::vector<std::string> before =
      data_test::read_records(dir() / "PHONE.KDB", *find_database_schema("PHONE.KDB"));
  ASSERT_EQ(kavro_db({"export-vcard", "out.vcf"}, dir()).exit_code, 0);
  const std::string vcf = data_test::file_bytes(dir() / "out.vcf");
  EXPECT_NE(vcf.find("\r\nFN:Ünal\\, Jr. Çelik\r\nN:Çelik;Ünal\\, Jr.;;;\r\nTITLE:a\\;b\\\\c\\,d\r\n"),
            std::string::npos)
      << vcf;
  // Every line fits in 75 octets, folded between characters.
  for (std::size_t start = 0, end; (end = vcf.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    EXPECT_LE(end - start, 75u) << vcf.substr(start, end - start);
    EXPECT_NE(static_cast<unsigned char>(vcf[start + 1]) & 0xC0, 0x80u) << vcf.substr(start, end - start);
  }
  ASSERT_EQ(kavro_db({"import-vcard", "out.vcf", "--replace"}, dir()).exit_code, 0);
  EXPECT_EQ(data_test::read_records(dir() / "PHONE.KDB", *find_database_schema("PHONE.KDB")),
            before);
}

// Names as the list keeps them, from the N or the FN of a card written by hand.
TEST_F(KavroDbVcard, NameComesFromNOrElseFromFn) {
  struct Case {
    const char* card_lines;
    const char* name;  // as the list keeps it
  };
  const Case cases[] = {
      {"N:Roe;Jane;Q.;Dr.;PhD\r\nFN:Dr. Jane Q. Roe, PhD\r\n", "Roe Jane Q."},
      {"FN:Mary Ann Smith\r\n", "Smith Mary Ann"},
      {"N:;;;;\r\nFN:  Acme  \r\n", "Acme"},
      {"N:O'Neil\\, Jr.;Pat,Sam\r\n", "O'Neil, Jr. Pat Sam"},
      {"fn:Ola Nordmann\r\n", "Nordmann Ola"},
      // A writer that folds after 75 octets may cut a character in two.
      {"N:M\xC3\r\n \xBCller;J\xC3\xBCrgen\r\n", "M\xC3\xBCller J\xC3\xBCrgen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card_lines);
    whole_run::write_file(dir() / "one.vcf",
                          std::string("BEGIN:VCARD\r\nVERSION:4.0\r\n") + c.card_lines +
                              "END:VCARD\r\n");
    whole_run::Result result = kavro_db({"import-vcard", "one.vcf", "--replace"}, dir());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(phone_list(), std::string("name,title,company,phone,fax\n") +
                                (std::string(c.name).find(',') != std::string::npos
                                     ? "\"" + std::string(c.name) + "\""
                                     : std::string(c.name)) +
                                ",,,,\n");
  }
}

using VcardError = data_test::RefusedImport;

class KavroDbVcardError : public KavroDbVcard, public ::testing::WithParamInterface<VcardError> {};

// A bad file is reported line by line and changes nothing: not the phone list, not the
// directory.
TEST_P(KavroDbVcardError, ReportsTheLineAndWritesNothing) {
  data_test::expect_import_refused({"import-vcard", "in.vcf"}, "in.vcf", GetParam(), dir());
}

const std::string begin = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
const std::string end = "END:VCARD\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, KavroDbVcardError,
    ::testing::Values(
        VcardError{"NameTooLong", begin + "N:Émile-Édouard-Charles;Antoine;;;\r\n" + end,
                   {"in.vcf:3: name is 29 characters long; at most 25 fit"}},
        VcardError{"CompanyAndTitleTooLong",
                   begin + "FN:Ada\r\nTITLE:" + std::string(26, 't') + "\r\nORG:" +
                       std::string(60, 'o') + "\r\n " + std::string(11, 'o') + "\r\n" + end,
                   {"in.vcf:4: title is 26 characters long; at most 25 fit",
                    "in.vcf:5: company is 71 characters long; at most 70 fit"}},
        // Columns count characters of the file's line, a folded line's leading blank among
        // them.
        VcardError{"CharacterOutsideTheCodePage",
                   begin + "FN:Åsa Öberg\r\nORG:Kaffee\r\n und ☕ GmbH\r\n" + end,
                   {"in.vcf:5:6: \"☕\" (U+2615) is not in code page 437, the character set of "
                    "the database files"}},
        VcardError{"NotUtf8", begin + "FN:Caf\xE9 Central\r\n" + end,
                   {"in.vcf:3:7: the text is not UTF-8 here"}},
        VcardError{"DuplicateInTheFile",
                   begin + "FN:Ada Lovelace\r\n" + end + begin + "N:Lovelace;Ada;;;\r\n" + end,
                   {"in.vcf:7: name \"Lovelace Ada\" is already on line 3"}},
        VcardError{"DuplicateOfTheList", begin + "FN:Person Existing\r\n" + end,
                   {"in.vcf:3: name \"Existing Person\" is already on the phone list"}},
        VcardError{"NoName", begin + "TEL:555\r\n" + end,
                   {"in.vcf:1: the card has no name (FN or N)"}},
        VcardError{"LineBreakInATitle", begin + "FN:Ada\r\nTITLE:One\\nTwo\r\n" + end,
                   {"in.vcf:4: title holds a control character (a tab or line break)"}},
        VcardError{"NoEnd", begin + "FN:Ada\r\n",
                   {"in.vcf:1: the card has no END:VCARD",
                    "kavro-db import-vcard: 1 problem; nothing was written"}},
        VcardError{"BeginInsideACard", begin + "FN:Ada\r\n" + begin + "FN:Bo\r\n" + end,
                   {"in.vcf:4: a card begins inside the card of line 1 (no END:VCARD)"}},
        VcardError{"LineOutsideACard", "FN:Ada\r\n" + begin + "FN:Bo\r\n" + end + "TEL:1\r\n",
                   {"in.vcf:1: a line outside a card (BEGIN:VCARD ... END:VCARD)",
                    "in.vcf:6: a line outside a card (BEGIN:VCARD ... END:VCARD)"}},
        VcardError{"NotAVcardLine", begin + "FN:Ada\r\nthis is no property\r\n" + end,
                   {"in.vcf:4: not a vCard line (NAME:VALUE, or NAME;PARAMETERS:VALUE)"}},
        VcardError{"Version21", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ada\r\n" + end,
                   {"in.vcf:2: vCard 2.1 is not read; vCard 3.0 and 4.0 are"}},
        VcardError{"EncodedName",
                   begin + "FN;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\n" + end,
                   {"in.vcf:3: FN is encoded (ENCODING=QUOTED-PRINTABLE), which is not read; "
                    "export the cards as plain text"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KavroDbVcard, CommandsRefuseWhatTheyCannotDo) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"import-vcard"}, "give one vCard file"},
      {{"import-vcard", "none.vcf"}, "cannot read none.vcf: No such file or directory"},
      {{"export-vcard", "-", "--dir", "nowhere"}, "cannot open"},
      {{"export-vcard", "a.vcf", "b.vcf"}, "give one vCard file"},
  };
  for (const Case& c : cases) {
    whole_run::Result result = kavro_db(c.arguments, dir());
    EXPECT_EQ(result.exit_code, 1) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  EXPECT_TRUE(listing(dir()).empty());
}

}  // namespace
