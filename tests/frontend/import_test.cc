/*
 * Runs the CSV import against an in-memory disk and compares its answers byte for byte and line
 * for line. An import has two stages: planImport reads blocks until an empty one and returns a
 * plan with summary, faults, warnings and the file images, and writeImport then takes the
 * directory, checks again for an existing database and replaces the files. Most tests go through
 * importDatabase, which covers both; those about when reading stops, or about what happens between
 * the stages, call the stages themselves. Bad arguments, an existing database and read errors
 * arrive as a FrontEndError, while bad data arrives as lines in plan.faults with nothing written.
 */
#include "frontend/import.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "fakes/import_input.h"
#include "frontend/front_end_error.h"

namespace vellumo::frontend {
namespace {

using fakes::blockOf;
using fakes::importDatabase;
using fakes::textBlock;

using Lines = std::vector<std::string>;

// One small import followed from the CSV text to the bytes of all three files, with no fault or
// warning on the way. The later tables check the data and header files for many inputs, but the
// contents of the index file are checked here alone.
TEST(Import, WritesTheThreeFilesTheModuleReads) {
  fakes::FakeDisk disk;
  // Each row carries something the reader must get right: a comma inside quotes, a doubled mark
  // inside quotes, a two-byte UTF-8 letter that becomes one byte, and blanks around an unquoted
  // value. The leading blanks of "  Ann  " stay in the text field NAME, whereas the one before 7
  // goes because AGE# is right-justified.
  const std::string csv =
      "NAME,CITY,AGE#\r\n"
      "\"Smith, John\",Z\xC3\xBCrich,42\r\n"  // Zürich: ü is 0x81 in code page 437
      "  Ann  ,\"Oslo \"\"N\"\"\", 7 \n";     // LF alone ends a row too
  // The header row does not name the fields here, since they are given as arguments. It still has
  // to be declared, or "NAME,CITY,AGE#" would be taken for a first record.
  const ImportPlan plan =
      importDatabase(disk, "PEOPLE", {"NAME:12", "CITY:10", "AGE#:3"}, csv, {.headerRow = true});
  EXPECT_EQ(Lines{}, plan.faults);
  // Rows are records to be stored, so the header row is not among them: three lines of input, two
  // rows.
  EXPECT_EQ(2, plan.files.rows);
  // The fields as the arguments that make them, how the input was read, the keys that fit.
  EXPECT_EQ((Lines{"fields: NAME:12 CITY:10 AGE#:3",
                   "read as utf-8, values separated by comma (found in the first row)",
                   "a sort of 2 records takes key lengths adding up to at most 990"}),
            plan.summary);
  EXPECT_EQ(Lines{}, plan.warnings);
  // One line a field with its name in quotation marks and its length, in the order of the
  // arguments. The header has no place for decimals, as the table further down shows: PRICE#:8.2
  // is written as "PRICE#",8.
  EXPECT_EQ(textBlock("\"NAME\",12\r\n\"CITY\",10\r\n\"AGE#\",3\r\n"), disk.contents("PEOPLE.HDR"));
  // Records of 25 + 1 bytes: trailing blanks are padding, a right-justified field loses its
  // leading ones too; then the end marker record.
  EXPECT_EQ(blockOf("Smith, John Z\x81rich     42 "
                    "  Ann       Oslo \"N\"    7 "
                    "\\" +
                    std::string(25, ' ')),
            disk.contents("PEOPLE.DTA"));
  // An index of 2 * 3 + 4 bytes a record that holds only its end marker.
  EXPECT_EQ(blockOf("\\" + std::string(9, ' ')), disk.contents("PEOPLE.INX"));
  // A successful run must have renamed every file it wrote aside, so none is left under its
  // temporary name.
  EXPECT_TRUE(disk.asideFiles().empty());
}

// The three files are written aside and renamed while the directory is held: a run that holds
// it removes the aside files it finds as left by killed runs, so none may be written outside
// it. A failed write or commit gives the directory up only once its aside files are gone.
TEST(Import, WritesItsAsideFilesOnlyWhileTheDirectoryIsHeld) {
  // The fields fit the row "Ann,7", so a case can fail only through the write or commit that the
  // fake disk is told to refuse.
  const std::vector<std::string> fields = {"NAME:4", "AGE#:2"};
  // Failures are numbered from 1, in the order the import makes its writes. Three write cases are
  // needed because each leaves a different number of finished aside files to clean up: none, one
  // or two.
  const struct {
    const char* what;
    int failingWrite;   // 0: none
    int failingCommit;  // 0: none
  } cases[] = {
      {"written", 0, 0},
      {"the first file does not fit", 1, 0},
      {"the second file does not fit", 2, 0},
      {"the third file does not fit", 3, 0},
      {"the replacement is refused", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk;
    // The failure has to be armed before the import starts, and 0 leaves the disk working
    // normally.
    if (c.failingWrite > 0) disk.failWriteNumber(c.failingWrite);
    if (c.failingCommit > 0) disk.failCommitNumber(c.failingCommit);
    const bool fails = c.failingWrite > 0 || c.failingCommit > 0;
    // Both ways out are checked: returning normally is an error in a case that should fail, and
    // throwing is an error in one that should succeed. Without the check after the call, a failure
    // that went unreported would pass.
    try {
      importDatabase(disk, "PEOPLE", fields, "Ann,7\r\n", {});
      EXPECT_FALSE(fails);
    } catch (const FrontEndError&) {
      EXPECT_TRUE(fails);
    }
    // The fake notes what was done to aside files without the hold. The list has to be empty on
    // the failing paths too, where the clean-up must come before the directory is let go.
    EXPECT_EQ(Lines{}, disk.holdBreaches);
    // Checked after a throw as well as after success: an import that kept the hold would block the
    // next run.
    EXPECT_FALSE(disk.locked);
    // The disk's files are a map, so the names come out sorted, which is why DTA stands before HDR
    // and INX in the expected list whatever the order of writing.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : disk.files) names.push_back(name);
    // All or nothing: when the third file fails, the first two must not appear under their final
    // names either.
    EXPECT_EQ((fails ? Lines{} : Lines{"PEOPLE.DTA", "PEOPLE.HDR", "PEOPLE.INX"}), names);
  }
}

// The arguments are refused with one line, as a command line import does not take, before
// anything is read.
TEST(Import, ArgumentsThatCannotBeTakenAreRefusedWithOneLine) {
  std::string fortyThree;
  std::vector<std::string> many;
  // Builds F1:1 to F43:1, one field more than a database holds. Names are distinct and lengths
  // short, so neither the check for a repeated name nor the one for the record length can answer
  // first.
  for (int i = 1; i <= 43; ++i) many.push_back("F" + std::to_string(i) + ":1");
  const struct {
    const char* what;
    // Two of the limits worked out: 20000 + 12768 = 32768, one past the longest record, and the
    // fault is put on field 2, where the sum passes the limit. PRICE#:3.2 has length 3, which
    // leaves room for at most 3 - 2 = 1 decimal.
    std::vector<std::string> fields;
    std::string line;
    // Stands last with a default, so a case names a database only when the name is what is being
    // refused.
    std::string name = "PEOPLE";
  } cases[] = {
      {"length not a number",
       {"NAME:x"},
       "field 1 \"NAME:x\": the length is a whole number from 1 to 32767"},
      {"length 0",
       {"NAME:3", "CITY:0"},
       "field 2 \"CITY:0\": the length is a whole number from 1 to 32767"},
      {"no colon", {"NAME"}, "field 1 \"NAME\" is not FIELD:LENGTH"},
      {"quotation mark in a name",
       {"NA\"ME:3"},
       "field 1 \"NA\"ME:3\": the header cannot hold a name with a quotation mark or a control "
       "character"},
      {"name twice",
       {"NAME:3", "NAME:4"},
       "field 2 \"NAME:4\": another field has this name, and the sort dialogue finds only the "
       "first"},
      {"record too long",
       {"A:20000", "B:12768"},
       "field 2 \"B:12768\": the fields add up to 32768 characters; a record holds at most "
       "32767"},
      {"decimals for a field without #",
       {"PRICE:8.2"},
       "field 1 \"PRICE:8.2\": only a field whose name ends in # holds decimals (NAME#:8.2)"},
      {"decimals leaving no digit before the point",
       {"PRICE#:3.2"},
       "field 1 \"PRICE#:3.2\": the decimals are a whole number from 1 to the length less 2 (a "
       "digit and the point)"},
      {"a name without a code",
       {"PRI\xE2\x82\xAC:3"},
       "field 1 \"PRI\xE2\x82\xAC:3\": the character \"\xE2\x82\xAC\" (U+20AC) has no code in "
       "code page 437: name the field in characters it has"},
      {"an empty column", {"A:3="}, "field 1 \"A:3=\": no column after ="},
      {"a column numbered 0", {"A:3=0"}, "field 1 \"A:3=0\": columns are counted from 1"},
      {"more than 42 fields", many,
       "43 fields given; a database holds at most 42 (FIELD:LENGTH=COLUMN chooses the columns "
       "to take)"},
      {"a database name with a point",
       {"NAME:3"},
       "\"rows.csv\" cannot name a database: 1 to 8 characters, without a point, slash, colon, "
       "quotation mark, comma or control character",
       "rows.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk;
    // Stays empty when nothing is thrown. As every expected line has text, an argument wrongly
    // accepted fails the comparison below, although the status check in the handler is then never
    // reached.
    std::string line;
    try {
      importDatabase(disk, c.name, c.fields, "Ann\r\n", {});
    } catch (const FrontEndError& error) {
      line = error.line;
      // The status tells wrong arguments from a run that failed for another reason, such as an
      // existing database, which gives EXIT_FAILED.
      EXPECT_EQ(EXIT_BAD_ARGUMENTS, error.status);
    }
    EXPECT_EQ(c.line, line);
    // A refusal must leave no file behind, finished or half made.
    EXPECT_TRUE(disk.files.empty());
  }
}

// What a user meets with CSV files as they come: each file with the command's options, what
// import prints before it writes, the faults (all of them at once) and the files, byte for
// byte. Code page 437 codes: é 0x82, ç 0x87, ë 0x89, è 0x8A, ô 0x93, ü 0x81, É 0x90.
TEST(Import, RealLookingFilesGiveTheirFieldsFaultsAndFiles) {
  // Lengths found from this text count characters, not UTF-8 bytes: "Élodie Marchand" takes 16
  // bytes but gives Nom:15, because each letter is one byte once stored. Both Î, in the header and
  // in the first row, lack a code, but only the one in the data is a fault; the column name is
  // simply changed to Ile.
  const std::string french =
      "Nom;Ville;\xC3\x8Ele;Code postal\r\n"
      "\xC3\x89lodie Marchand;Besan\xC3\xA7on;\xC3\x8Ele-de-France;25000\r\n"
      "No\xC3\xABl Lef\xC3\xA8vre;Saint-\xC3\x89tienne;Rh\xC3\xB4ne-Alpes;42000\r\n";
  // Shows how a decimal form is found. Price has at most two digits before the point (12.5) and
  // two after it (0.40), so its length is 2 + 1 + 2 and the field becomes Price#:5.2. Change holds
  // a negative number and therefore stays text of 6, the length of "-105.8". Qty has whole numbers
  // of 0 or more and becomes Qty#:2.
  const std::string prices =
      "Item,Price,Change,Qty\r\nTea,12.5,-105.8,7\r\nJam,0.40,12.5,12\r\nOil,7,3,0\r\n";
  // A header row C1 to C43 and one row with the values 1 to 43, one column too many for a
  // database. Each value equals its column number, so a record shows which columns were taken:
  // fields from columns 43, 2 and 3 give "4323".
  std::string wide;
  // The conditional yields a plain character pointer, so the "C" has to be a std::string for the +
  // to join text.
  for (int c = 1; c <= 43; ++c) wide += (c > 1 ? "," : "") + std::string("C") + std::to_string(c);
  wide += "\r\n";
  for (int c = 1; c <= 43; ++c) wide += (c > 1 ? "," : "") + std::to_string(c);
  wide += "\r\n";
  // The cases fill the members by position, so a member added anywhere but at the end shifts every
  // value after it. Many inputs come twice, once refused and once with the option that the fault
  // line suggests, which ties the advice in the message to what the option does.
  const struct {
    const char* what;
    // Empty means that names, kinds and lengths are found from the data. A given field without
    // =COLUMN takes the column after the one its predecessor takes: in A:3=3 B:2, B takes column
    // 4, and in SECOND:1=C2 THIRD:1, THIRD takes column 3. Once a column is chosen, surplus
    // columns in a row are no longer a fault.
    std::vector<std::string> fields;
    // Designated initializers must follow the order in which ImportOptions declares its members.
    // What a case leaves out keeps its default: no header row, UTF-8, the delimiter looked for in
    // the first row, and no comment character.
    ImportOptions options;
    // Line numbers in the messages refer to this text from its first line, with the header row and
    // skipped comment lines counted, so that a user can find the line in an editor.
    std::string csv;
    // Lines appear in a fixed order: the fields, the renamed columns, how the input was read, rows
    // filled, the sort limit. The sort line is there only when files are written. "(found in the
    // first row)" is missing when that row holds no delimiter, and comma is then assumed, or when
    // the delimiter was given. The summary is empty when no fields could be settled at all.
    Lines summary;
    Lines faults;
    // Warnings do not stop the writing. They tell of values stored in a near form, or of # fields
    // whose values will not sort by size, with at most one such line for a field.
    Lines warnings;
    std::string header;  // the header's lines; empty when nothing is written
    // Records at full width, padding included, since the length of the first is what the data file
    // is built with. A decimal form shows the rewriting: with PRICE#:6.2, "007.5" becomes "
    // 7.50", while "1234.5" would become "1234.50", 7 characters, and is refused. In a # field
    // without decimals the zeros stay: "007" is stored as it is and "8" as "  8".
    Lines records;
  } cases[] = {
      {"French accents and semicolons: a letter the code page lacks is listed once",
       {},
       {.headerRow = true},
       french,
       {"fields: Nom:15 Ville:13 Ile:13 Code_postal#:5", "column 3 \"\xC3\x8Ele\" is named Ile",
        "column 4 \"Code postal\" is named Code_postal#",
        "read as utf-8, values separated by semicolon (found in the first row)"},
       {"the character \"\xC3\x8E\" (U+00CE) has no code in code page 437: 1 time, first at "
        "line 2, field Ile (--translit stores it as I)",
        "1 fault, nothing written (lines counted from the top of the input: the header row is "
        "line 1)"},
       {},
       "",
       {}},
      {"the same with --translit",
       {},
       {.headerRow = true, .transliterate = true},
       french,
       {"fields: Nom:15 Ville:13 Ile:13 Code_postal#:5", "column 3 \"\xC3\x8Ele\" is named Ile",
        "column 4 \"Code postal\" is named Code_postal#",
        "read as utf-8, values separated by semicolon (found in the first row)",
        "a sort of 2 records takes key lengths adding up to at most 990"},
       {},
       {"1 character stored as the near form that --translit gives"},
       "\"Nom\",15\r\n\"Ville\",13\r\n\"Ile\",13\r\n\"Code_postal#\",5\r\n",
       {"\x90lodie MarchandBesan\x87on     Ile-de-France25000",
        "No\x89l Lef\x8Avre   Saint-\x90tienneRh\x93ne-Alpes  42000"}},
      {"quoted commas, no header, blank lines at the end",
       {},
       {},
       "\"Smith, John\",42,\"Oslo, \"\"Old town\"\"\"\r\nAnn,7,Bergen\r\n\r\n\r\n",
       {"fields: F1:11 F2#:2 F3:16",
        "read as utf-8, values separated by comma (found in the first row)",
        "a sort of 2 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"F1\",11\r\n\"F2#\",2\r\n\"F3\",16\r\n",
       {"Smith, John42Oslo, \"Old town\"", "Ann         7Bergen          "}},
      {"Latin-1 bytes read as UTF-8",
       {"NAME:8", "CITY:8"},
       {.headerRow = true},
       "NAME,CITY\r\nJos\xE9,M\xFCnchen\r\nAnn,Oslo\r\n",
       {"fields: NAME:8 CITY:8",
        "read as utf-8, values separated by comma (found in the first row)"},
       {"line 2, field NAME: not utf-8 text (2 values in all): a file in another encoding is "
        "read with --encoding latin1, cp1252 or cp437",
        "1 fault, nothing written (lines counted from the top of the input: the header row is "
        "line 1)"},
       {},
       "",
       {}},
      {"Latin-1 bytes read as Latin-1",
       {"NAME:8", "CITY:8"},
       {.headerRow = true, .encoding = Encoding::latin1},
       "NAME,CITY\r\nJos\xE9,M\xFCnchen\r\nAnn,Oslo\r\n",
       {"fields: NAME:8 CITY:8",
        "read as latin1, values separated by comma (found in the first row)",
        "a sort of 2 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"NAME\",8\r\n\"CITY\",8\r\n",
       {"Jos\x82    M\x81nchen ", "Ann     Oslo    "}},
      {"code page 1252 quotes and dashes, and a euro sign that has no near form",
       {"TITLE:12"},
       {.encoding = Encoding::cp1252},
       "\x93Hi\x94 \x96 5\x80\r\n",
       {"fields: TITLE:12", "read as cp1252, values separated by comma"},
       {"the character \"\xE2\x80\x93\" (U+2013) has no code in code page 437: 1 time, first at "
        "line 1, field TITLE (--translit stores it as -)",
        "the character \"\xE2\x80\x9C\" (U+201C) has no code in code page 437: 1 time, first at "
        "line 1, field TITLE (--translit stores it as \")",
        "the character \"\xE2\x80\x9D\" (U+201D) has no code in code page 437: 1 time, first at "
        "line 1, field TITLE (--translit stores it as \")",
        "the character \"\xE2\x82\xAC\" (U+20AC) has no code in code page 437: 1 time, first at "
        "line 1, field TITLE, and it has no near form: change it in the file, or leave its "
        "column out (FIELD:LENGTH=COLUMN)",
        "4 faults, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"the same with --translit",
       {"TITLE:12"},
       {.encoding = Encoding::cp1252, .transliterate = true},
       "\x93Hi\x94 \x96 5\r\n",
       {"fields: TITLE:12", "read as cp1252, values separated by comma",
        "a sort of 1 record takes key lengths adding up to at most 990"},
       {},
       {"3 characters stored as the near form that --translit gives"},
       "\"TITLE\",12\r\n",
       {"\"Hi\" - 5    "}},
      {"decimals found from the data, negatives left as text",
       {},
       {.headerRow = true},
       prices,
       {"fields: Item:3 Price#:5.2 Change:6 Qty#:2", "column 2 \"Price\" is named Price#",
        "column 4 \"Qty\" is named Qty#",
        "read as utf-8, values separated by comma (found in the first row)",
        "a sort of 3 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"Item\",3\r\n\"Price#\",5\r\n\"Change\",6\r\n\"Qty#\",2\r\n",
       {"Tea12.50-105.8 7", "Jam 0.4012.5  12", "Oil 7.003      0"}},
      {"columns chosen by name, a decimal form given, and a # field of negatives",
       {"ITEM:3", "PRICE#:8.2=Price", "CHANGE#:6=Change"},
       {.headerRow = true},
       prices,
       {"fields: ITEM:3 PRICE#:8.2=Price CHANGE#:6=Change",
        "read as utf-8, values separated by comma (found in the first row)",
        "a sort of 3 records takes key lengths adding up to at most 990"},
       {},
       {"field CHANGE#: values such as \"-105.8\" (line 2) do not sort by size: a # field orders "
        "whole numbers of 0 or more (NAME#:LENGTH.DECIMALS holds decimals of 0 or more)"},
       "\"ITEM\",3\r\n\"PRICE#\",8\r\n\"CHANGE#\",6\r\n",
       {"Tea   12.50-105.8", "Jam    0.40  12.5", "Oil    7.00     3"}},
      {"a line break inside a quoted value is named as one",
       {},
       {.headerRow = true, .transliterate = true},
       "Name,Address\r\nAnn,\"1 Main St\r\nApt 2\"\r\n",
       {"fields: Name:3 Address:16",
        "read as utf-8, values separated by comma (found in the first row)"},
       {"the character (U+000A, a line break) has no code in code page 437: 1 time, first at "
        "line 2, field Address, and it has no near form: change it in the file, or leave its "
        "column out (FIELD:LENGTH=COLUMN)",
        "the character (U+000D, a line break) has no code in code page 437: 1 time, first at "
        "line 2, field Address, and it has no near form: change it in the file, or leave its "
        "column out (FIELD:LENGTH=COLUMN)",
        "2 faults, nothing written (lines counted from the top of the input: the header row is "
        "line 1)"},
       {},
       "",
       {}},
      {"a field after the last column: the rows lack the column it takes",
       {"A:3=3", "B:2"},
       {.headerRow = true},
       "Town,Name,Town\r\na,b,c\r\n",
       {"fields: A:3=3 B:2", "read as utf-8, values separated by comma (found in the first row)"},
       {"lines 1-2 (2 lines) have 3 values; field B takes column 4: --fill takes such rows, the "
        "missing values empty",
        "2 faults, nothing written (lines counted from the top of the input: the header row is "
        "line 1)"},
       {},
       "",
       {}},
      {"the same with --fill: the field of the missing column is empty",
       {"A:3=3", "B:2"},
       {.headerRow = true, .fill = true},
       "Town,Name,Town\r\na,b,c\r\n",
       {"fields: A:3=3 B:2", "read as utf-8, values separated by comma (found in the first row)",
        "1 row (the first at line 2) had fewer values than the fields take: the missing values "
        "are empty (--fill)",
        "a sort of 1 record takes key lengths adding up to at most 990"},
       {},
       {},
       "\"A\",3\r\n\"B\",2\r\n",
       {"c    "}},
      {"fields chosen by =COLUMN: a row needs only the columns taken, as tzdata's files have them",
       {"CODES:5=1", "COORD:11=2", "TZ:16=3"},
       {},
       "AD\t+4230+00131\tEurope/Andorra\nAE,OM\t+2518+05518\tAsia/Dubai\n"
       "AQ\t-6617+11031\tAntarctica/Casey\tCasey\n",
       {"fields: CODES:5=1 COORD:11=2 TZ:16=3",
        "read as utf-8, values separated by tab (found in the first row)",
        "a sort of 3 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"CODES\",5\r\n\"COORD\",11\r\n\"TZ\",16\r\n",
       {"AD   +4230+00131Europe/Andorra  ", "AE,OM+2518+05518Asia/Dubai      ",
        "AQ   -6617+11031Antarctica/Casey"}},
      {"fields given, --fill: rows of fewer values have the others empty",
       {"A:2", "B:2", "C:1"},
       {.fill = true},
       "a,b,c\nd\ne,f\n",
       {"fields: A:2 B:2 C:1", "read as utf-8, values separated by comma (found in the first row)",
        "2 rows (the first at line 2) had fewer values than the fields take: the missing values "
        "are empty (--fill)",
        "a sort of 3 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"A\",2\r\n\"B\",2\r\n\"C\",1\r\n",
       {"a b c", "d    ", "e f  "}},
      {"fields given, --fill: a row of more values than the fields still names =COLUMN",
       {"A:1"},
       {.fill = true},
       "a,b\n",
       {"fields: A:1", "read as utf-8, values separated by comma (found in the first row)"},
       {"line 1 has 2 values; the fields take 1: FIELD:LENGTH=COLUMN chooses the columns to take",
        "1 fault, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"fields found, rows of another count name --fill",
       {},
       {},
       "a\tb\nAAAAAAAAAA\tb\tc\nccc\tdd\n",
       // Computed from every row read, the fields --fill makes.
       {"fields: F1:10 F2:2 F3:1",
        "read as utf-8, values separated by tab (found in the first row)"},
       {"line 2 has 3 values; line 1 has 2: --fill takes every row, a field for each value of the "
        "longest and the missing values empty",
        "1 fault, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"fields found with --fill: a field for each value of the longest row",
       {},
       {.fill = true},
       "a,b\nccc,dd,e\nf\n",
       {"fields: F1:3 F2:2 F3:1",
        "read as utf-8, values separated by comma (found in the first row)",
        "2 rows (the first at line 1) had fewer values than the fields take: the missing values "
        "are empty (--fill)",
        "a sort of 3 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"F1\",3\r\n\"F2\",2\r\n\"F3\",1\r\n",
       {"a  b  ", "cccdde", "f     "}},
      {"a row with a fault of its form counts for the lengths shown",
       {},
       {},
       "a,b\nxx\"yyy,c\n",
       {"fields: F1:6 F2:1", "read as utf-8, values separated by comma (found in the first row)"},
       {"line 2: a quotation mark inside an unquoted value: quote the whole value and double each "
        "mark in it (\"a \"\"b\"\"\")",
        "1 fault, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"values not in the encoding count as long as their bytes, as in an encoding of one byte a "
       "character",
       {},
       {},
       "Jos\xE9,M\xFCnchen\r\nAnn,Oslo\r\n",
       {"fields: F1:4 F2:7", "read as utf-8, values separated by comma (found in the first row)"},
       {"line 1, field F1: not utf-8 text (2 values in all): a file in another encoding is read "
        "with --encoding latin1, cp1252 or cp437",
        "1 fault, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"comment lines skipped, as tzdata's files have them, and the rows of 3 and 4 filled",
       {},
       {.fill = true, .comment = '#'},
       "# tzdb timezone descriptions\n#\n# This file is in the public domain.\n"
       "#codes\tcoordinates\tTZ\tcomments\n"
       "AD\t+4230+00131\tEurope/Andorra\nAE,OM\t+2518+05518\tAsia/Dubai\n"
       "AQ\t-6617+11031\tAntarctica/Casey\tCasey\n",
       {"fields: F1:5 F2:11 F3:16 F4:5",
        "read as utf-8, values separated by tab (found in the first row); 4 comment lines "
        "(beginning with #) skipped",
        "2 rows (the first at line 5) had fewer values than the fields take: the missing values "
        "are empty (--fill)",
        "a sort of 3 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"F1\",5\r\n\"F2\",11\r\n\"F3\",16\r\n\"F4\",5\r\n",
       {"AD   +4230+00131Europe/Andorra       ", "AE,OM+2518+05518Asia/Dubai           ",
        "AQ   -6617+11031Antarctica/CaseyCasey"}},
      {"comment lines read without --comment name it, found fields",
       {},
       {},
       "# tzdb descriptions\n# a, b\nAD\tx\n",
       {"fields: F1:19 F2:2", "read as utf-8, values separated by comma"},
       {"line 2 has 2 values; line 1 has 1: a line that begins with # is skipped with --comment "
        "'#'",
        "the character (U+0009, a tab) has no code in code page 437: 1 time, first at line 3, "
        "field F1, and it has no near form: change it in the file, or leave its column out "
        "(FIELD:LENGTH=COLUMN)",
        "2 faults, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"the same for given fields",
       {"A:1", "B:1"},
       {},
       "#c\na,b\n",
       {"fields: A:1 B:1", "read as utf-8, values separated by comma"},
       {"line 1 has 1 value; the fields take 2: a line that begins with # is skipped with "
        "--comment '#'",
        "1 fault, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"lines counted from the top of the input, comment lines too",
       {"A:1", "B:1"},
       {.comment = '#'},
       "#c\na,b\nc,d,e\n",
       {"fields: A:1 B:1",
        "read as utf-8, values separated by comma (found in the first row); 1 comment line "
        "(beginning with #) skipped"},
       {"line 3 has 3 values; the fields take 2: FIELD:LENGTH=COLUMN chooses the columns to take",
        "1 fault, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"fields found from a first row of one value: the counts suggest another delimiter",
       {},
       {},
       "title line\na,b\nc,d\n",
       {"fields: F1:10 F2:1", "read as utf-8, values separated by comma"},
       {"lines 2-3 (2 lines) have 2 values; line 1 has 1 (delimiter: comma; --delimiter gives "
        "another)",
        "2 faults, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"a column name the header row holds twice",
       {"A:3=Town"},
       {.headerRow = true},
       "Town,Name,Town\r\na,b,c\r\n",
       {},
       {"field A:3=Town: columns 1 and 3 of the header row (line 1) are both named \"Town\": "
        "give the column's number (=1 or =3)",
        "1 fault, nothing written (lines counted from the top of the input: the header row is "
        "line 1)"},
       {},
       "",
       {}},
      {"a decimal form refuses what it cannot hold",
       {"PRICE#:6.2"},
       {},
       "7\r\n.5\r\n007.5\r\n1.255\r\nn/a\r\n1234.5\r\n",
       {"fields: PRICE#:6.2", "read as utf-8, values separated by comma"},
       {"line 4, field PRICE#: \"1.255\" has more than 2 decimals, which the field holds",
        "line 5, field PRICE#: \"n/a\" is not a number",
        "line 6, field PRICE#: the value has 7 characters; the field holds 6",
        "3 faults, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"a decimal form writes every value with its decimals",
       {"PRICE#:6.2"},
       {},
       "7\r\n.5\r\n007.5\r\n\r\n",
       {"fields: PRICE#:6.2", "read as utf-8, values separated by comma",
        "a sort of 3 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"PRICE#\",6\r\n",
       {"  7.00", "  0.50", "  7.50"}},
      {"a column of decimals found from the data takes what the decimal form takes",
       {},
       {.headerRow = true},
       "Price\r\n.5\r\n12.25\r\n3.\r\n",
       {"fields: Price#:5.2", "column 1 \"Price\" is named Price#",
        "read as utf-8, values separated by comma",
        "a sort of 3 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"Price#\",5\r\n",
       {" 0.50", "12.25", " 3.00"}},
      {"names made for the dialogue: cut, accents and marks gone, made unique",
       {},
       {.headerRow = true},
       "Unit price (EUR),N\xC2\xB0,Name,Name\r\n3.5,1,a,b\r\n",
       {"fields: Unit_price#:3.1 N#:1 Name:1 Name_2:1",
        "column 1 \"Unit price (EUR)\" is named Unit_price#", "column 2 \"N\xC2\xB0\" is named N#",
        "column 4 \"Name\" is named Name_2",
        "read as utf-8, values separated by comma (found in the first row)",
        "a sort of 1 record takes key lengths adding up to at most 990"},
       {},
       {},
       "\"Unit_price#\",3\r\n\"N#\",1\r\n\"Name\",1\r\n\"Name_2\",1\r\n",
       {"3.51ab"}},
      {"a wide file without chosen columns",
       {},
       {.headerRow = true},
       wide,
       {},
       {"line 1 has 43 values, and a database holds at most 42 fields: choose the columns to "
        "take (FIELD:LENGTH=COLUMN, by name or number)",
        "1 fault, nothing written (lines counted from the top of the input: the header row is "
        "line 1)"},
       {},
       "",
       {}},
      {"a wide file given fewer fields than it has columns",
       {"C1:2", "C2:2"},
       {.headerRow = true},
       wide,
       {"fields: C1:2 C2:2", "read as utf-8, values separated by comma (found in the first row)"},
       {"lines 1-2 (2 lines) have 43 values; the fields take 2: FIELD:LENGTH=COLUMN chooses the "
        "columns to take",
        "2 faults, nothing written (lines counted from the top of the input: the header row is "
        "line 1)"},
       {},
       "",
       {}},
      {"a wide file with chosen columns, by number and by name, in another order",
       {"LAST:2=43", "SECOND:1=C2", "THIRD:1"},
       {.headerRow = true},
       wide,
       {"fields: LAST:2=43 SECOND:1=C2 THIRD:1",
        "read as utf-8, values separated by comma (found in the first row)",
        "a sort of 1 record takes key lengths adding up to at most 990"},
       {},
       {},
       "\"LAST\",2\r\n\"SECOND\",1\r\n\"THIRD\",1\r\n",
       {"4323"}},
      {"every fault of the file at once, in line order",
       {"NAME:5", "AGE#:2"},
       {},
       "Ann,7\r\nBeatrix,8\r\nBo\r\n\\x,9\r\nCy,123\r\n\r\nD\xC3\xA9\"x,4\r\n",
       {"fields: NAME:5 AGE#:2",
        "read as utf-8, values separated by comma (found in the first row)"},
       {"line 2, field NAME: the value has 7 characters; the field holds 5",
        "line 3 has 1 value; the fields take 2 (delimiter: comma; --delimiter gives another)",
        "line 4, field NAME: a record cannot begin with \\, which ends the data",
        "line 5, field AGE#: the value has 3 characters; the field holds 2",
        "line 6: blank; a blank line is taken only at the end of the input",
        "line 7: a quotation mark inside an unquoted value: quote the whole value "
        "and double each mark in it (\"a \"\"b\"\"\")",
        "6 faults, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"the header row of given fields has a name a field",
       {"A:3", "B:3"},
       {.headerRow = true},
       "A;B;C\r\nc;d\r\n",
       {"fields: A:3 B:3", "read as utf-8, values separated by semicolon (found in the first row)"},
       {"line 1 has 3 values; the fields take 2: FIELD:LENGTH=COLUMN chooses the columns to take",
        "1 fault, nothing written (lines counted from the top of the input: the header row is "
        "line 1)"},
       {},
       "",
       {}},
      {"a semicolon file given fields names the delimiter when a row does not fit",
       {"A:3", "B:3"},
       {.delimiter = ','},
       "a;b\r\nc;d\r\n",
       {"fields: A:3 B:3", "read as utf-8, values separated by comma"},
       {"lines 1-2 (2 lines) have 1 value; the fields take 2 (delimiter: comma; --delimiter gives "
        "another)",
        "2 faults, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"leading blanks and zeros: numbers without them, text with them, each in its field",
       {},
       {.headerRow = true},
       "Qty,Price,Code,Note\r\n 12,007.50,007, 0.5\r\n3,3.5,  01,00\r\n,0.25,,x\r\n",
       {"fields: Qty#:2 Price#:4.2 Code:4 Note:4", "column 1 \"Qty\" is named Qty#",
        "column 2 \"Price\" is named Price#",
        "read as utf-8, values separated by comma (found in the first row)",
        "a sort of 3 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"Qty#\",2\r\n\"Price#\",4\r\n\"Code\",4\r\n\"Note\",4\r\n",
       {"127.50007  0.5", " 33.50  0100  ", "  0.25    x   "}},
      {"many leading blanks or zeros, and a value of more than 255 characters",
       {},
       {.headerRow = true},
       "N,M,T\r\n     5,      7," + std::string(300, 'x') + "\r\n00005,12,y\r\n",
       {"fields: N:6 M#:2 T:300", "column 2 \"M\" is named M#",
        "read as utf-8, values separated by comma (found in the first row)",
        "a sort of 2 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"N\",6\r\n\"M#\",2\r\n\"T\",300\r\n",
       {"     5 7" + std::string(300, 'x'), "00005 12y" + std::string(299, ' ')}},
      {"a column of whole numbers with a leading zero is text, kept as typed; 0 alone is none",
       {},
       {.headerRow = true},
       "ID,ZIP,N\r\n007,02134,0\r\n8,10001,12\r\n10,94105,7\r\n",
       {"fields: ID:3 ZIP:5 N#:2", "column 3 \"N\" is named N#",
        "read as utf-8, values separated by comma (found in the first row)",
        "a sort of 3 records takes key lengths adding up to at most 990"},
       {},
       {},
       "\"ID\",3\r\n\"ZIP\",5\r\n\"N#\",2\r\n",
       {"00702134 0", "8  1000112", "10 94105 7"}},
      {"# given on such a column stores the values as typed, with a warning",
       {"ID#:3", "N#:2"},
       {},
       "007,00\r\n8,5\r\n10,012\r\n",
       {"fields: ID#:3 N#:2", "read as utf-8, values separated by comma (found in the first row)"},
       {"line 3, field N#: the value has 3 characters; the field holds 2",
        "1 fault, nothing written (lines counted from 1 at the top of the input)"},
       {},
       "",
       {}},
      {"the same that fits: the files, and one warning a field",
       {"ID#:3", "N#:2"},
       {},
       "007,00\r\n8,5\r\n10,01\r\n",
       {"fields: ID#:3 N#:2", "read as utf-8, values separated by comma (found in the first row)",
        "a sort of 3 records takes key lengths adding up to at most 990"},
       {},
       {"field ID#: values such as \"007\" (line 1) keep their leading zeros and do not sort by "
        "size: such a value comes after every number of fewer digits (without the # the field "
        "holds them as text)",
        "field N#: values such as \"00\" (line 1) keep their leading zeros and do not sort by "
        "size: such a value comes after every number of fewer digits (without the # the field "
        "holds them as text)"},
       "\"ID#\",3\r\n\"N#\",2\r\n",
       {"00700", "  8 5", " 1001"}},
  };
  // Each case gets a disk of its own, so files from one cannot satisfy or spoil the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk;
    // Faults in the data do not throw. The plan comes back either way, which lets summary, faults
    // and warnings be compared even when nothing was written.
    const ImportPlan plan = importDatabase(disk, "DB", c.fields, c.csv, c.options);
    EXPECT_EQ(c.summary, plan.summary);
    EXPECT_EQ(c.faults, plan.faults);
    EXPECT_EQ(c.warnings, plan.warnings);
    // An empty header marks a case that must be refused. The check also keeps c.records[0] below
    // from being reached, as those cases have no records.
    if (c.header.empty()) {
      EXPECT_TRUE(disk.files.empty());
      continue;
    }
    EXPECT_EQ(textBlock(c.header), disk.contents("DB.HDR"));
    EXPECT_EQ(fakes::dataFile(c.records, c.records[0].size()), disk.contents("DB.DTA"));
  }
}

// Faults of one kind and cause are one line: its lines, how many, and what a fault of the kind
// needs to be told (the longest value, a value such as those refused); then the others in the
// order of their first lines.
TEST(Import, FaultsOfOneKindAndCauseAreOneLine) {
  std::string sameCount;
  for (int row = 1; row <= 1462; ++row) sameCount += "a,b,c,d\n";
  const struct {
    const char* what;
    std::vector<std::string> fields;
    std::string csv;
    Lines faults;
  } cases[] = {
      {"values too long, rows of another count, a blank line",
       {"A:3", "B#:2"},
       "abcd,1\r\nabcdef,2\r\nx,123\r\ny\r\nz\r\nw,1,2\r\n\r\nv,9\r\nabcde,3\r\n",
       {"lines 1-2 and 9 (3 lines), field A: values have up to 6 characters (line 2); the field "
        "holds 3",
        "line 3, field B#: the value has 3 characters; the field holds 2",
        "lines 4-5 (2 lines) have 1 value; the fields take 2 (delimiter: comma; --delimiter gives "
        "another)",
        "line 6 has 3 values; the fields take 2: FIELD:LENGTH=COLUMN chooses the columns to take",
        "line 7: blank; a blank line is taken only at the end of the input",
        "8 faults, nothing written (lines counted from 1 at the top of the input)"}},
      {"a decimal form's faults, each kind with a value such as those refused",
       {"P#:6.2"},
       "1.255\r\nn/a\r\n2.333\r\n4\r\nx\r\n",
       {"lines 1 and 3 (2 lines), field P#: values such as \"1.255\" (line 1) have more than 2 "
        "decimals, which the field holds",
        "lines 2 and 5 (2 lines), field P#: values such as \"n/a\" (line 2) are not numbers",
        "4 faults, nothing written (lines counted from 1 at the top of the input)"}},
      {"a value cut at the limit of a record",
       {"A:3"},
       "abcd\r\n" + std::string(140000, 'x') + "\r\n",
       {"lines 1-2 (2 lines), field A: values have more than 32767 characters (line 2); the "
        "field holds 3",
        "2 faults, nothing written (lines counted from 1 at the top of the input)"}},
      {"1462 rows of one count",
       {"A:1", "B:1", "C:1"},
       sameCount,
       {"lines 1-1462 (1462 lines) have 4 values; the fields take 3: FIELD:LENGTH=COLUMN chooses "
        "the columns to take",
        "1462 faults, nothing written (lines counted from 1 at the top of the input)"}},
      {"more than twenty kinds: the first twenty, then how many faults more",
       {"A:1"},
       [] {
         std::string csv;
         // A row of 2 * values - 1 commas has 2 * values empty values: the first row has 3 commas
         // and so 4 values, the last 45 commas and 46 values. No two rows share a count, so none
         // of the 22 faults can be folded with another.
         for (int values = 2; values <= 23; ++values)
           csv += std::string(2 * values - 1, ',') + "\n";
         return csv;
       }(),
       [] {
         Lines lines;
         for (int values = 2; values <= 21; ++values)
           lines.push_back("line " + std::to_string(values - 1) + " has " +
                           std::to_string(2 * values) +
                           " values; the fields take 1: FIELD:LENGTH=COLUMN chooses the columns "
                           "to take");
         lines.push_back("and 2 more faults");
         lines.push_back(
             "22 faults, nothing written (lines counted from 1 at the top of the input)");
         return lines;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk;
    // Only the faults are kept from the plan; the summary for such inputs is covered by the table
    // above.
    EXPECT_EQ(c.faults, importDatabase(disk, "DB", c.fields, c.csv, {}).faults);
    EXPECT_TRUE(disk.files.empty());
  }
}

// The database counts as existing even though only its data file is there and the name on disk is
// in lower case: PEOPLE and people.dta are matched without regard to case.
TEST(Import, AnExistingDatabaseIsReplacedOnlyWhenAsked) {
  fakes::FakeDisk disk;
  disk.files["people.dta"] = "old data";
  try {
    importDatabase(disk, "PEOPLE", {"NAME:3"}, "Ann\r\n", {});
    // Reached only when the import did not throw. Without it, an overwritten database would go
    // unnoticed here.
    ADD_FAILURE() << "an existing database was overwritten";
  } catch (const FrontEndError& error) {
    // The file as it is named on disk.
    EXPECT_EQ("people.dta exists: PEOPLE is a database already (--replace overwrites it)",
              error.line);
    EXPECT_EQ(EXIT_FAILED, error.status);
  }
  // The refusal added neither a header nor an index beside the old data file.
  EXPECT_EQ(1u, disk.files.size());
  // The same import as before with only the option added, so the option alone decides.
  importDatabase(disk, "PEOPLE", {"NAME:3"}, "Ann\r\n", {.replace = true});
  // The data file keeps the name it has on disk.
  EXPECT_EQ(blockOf("Ann \\   "), disk.files["people.dta"]);
  // The header and index are new and the data file replaced the old one. Had the data been written
  // as PEOPLE.DTA beside people.dta, there would be four files.
  EXPECT_EQ(3u, disk.files.size());
}

// Input that a test hands out block by block, and that knows how much was taken.
class CountedInput : public InputBlocks {
 public:
  // By default the same block comes again without end; a count of 1 makes an ordinary short input.
  explicit CountedInput(std::string block, int blocks = -1)
      : block_(std::move(block)), left_(blocks) {}
  // Counts the blocks handed out. The final empty answer is not counted, because next() returns
  // before reaching the increment.
  int taken = 0;
  // An empty view is the end of the input. A negative left_ is never counted down, so it cannot
  // reach 0 by itself and the input goes on for ever. The view points into block_, so it is good
  // only as long as this object lives.
  std::string_view next() override {
    if (left_ == 0) return {};
    if (left_ > 0) --left_;
    ++taken;
    return block_;
  }

 private:
  std::string block_;
  int left_;  // -1: without end
};

// The input of another import lands between the check before the input is read and the hold:
// the check under the hold refuses it, and nothing of this import is written.
class LandingDisk : public fakes::FakeDisk {
 public:
  // The hold is taken first and the foreign file put in place after it, so the check made before
  // planning still finds the name free and only a check made under the hold can see P.HDR.
  void lockDirectory() override {
    FakeDisk::lockDirectory();
    files["P.HDR"] = "the other import's header";
  }
};

TEST(Import, AnotherImportOfTheSameNewNameIsFoundUnderTheHold) {
  LandingDisk disk;
  // The input lives only inside this lambda and is gone before the files are written, so the plan
  // has to own its bytes rather than point into the input.
  const ImportPlan plan = [&] {
    CountedInput input("Ann\r\n", 1);
    return planImport(disk, "P", {"NAME:3"}, input, {});
  }();
  // Ends the test here if planning failed, since writing a plan with faults would tell nothing
  // about the race.
  ASSERT_EQ(Lines{}, plan.faults);
  try {
    // The last argument is false because replacing was not asked for; the refusal expected below
    // is the same one that an early check gives.
    writeImport(disk, "P", plan.files, false);
    ADD_FAILURE() << "written over the other import";
  } catch (const FrontEndError& error) {
    EXPECT_EQ("P.HDR exists: P is a database already (--replace overwrites it)", error.line);
  }
  // Compares the whole disk: the other import's header is untouched and no data or index file has
  // joined it.
  EXPECT_EQ((std::map<std::string, std::string>{{"P.HDR", "the other import's header"}}),
            disk.files);
  // The exception is thrown while the directory is held, so this shows that the hold is given up
  // on that way out too.
  EXPECT_FALSE(disk.locked);
}

// An index file alone is enough for the name to be taken. The refusal has to come before any
// reading, or a user could pipe in a long input only to learn at its end that the name was in use.
TEST(Import, AnExistingDatabaseIsRefusedBeforeTheInputIsRead) {
  fakes::FakeDisk disk;
  disk.files["P.INX"] = "old";
  // This input has no end, so an import that read first would go on until the data limit; the
  // count of 0 below shows that not even one block was asked for.
  CountedInput input("Ann\r\n");
  EXPECT_THROW(planImport(disk, "P", {"NAME:3"}, input, {}), FrontEndError);
  EXPECT_EQ(0, input.taken);
}

// `yes abc | vellumo import U A:5`: the data limit stops the reading as the rows arrive, at the
// first row whose record would begin past 8 MiB, and what is held stays within the data file.
// Fields found from the data say which lines their lengths come from.
TEST(Import, EndlessInputStopsAtTheDataLimit) {
  // One block holds exactly 16384 rows of 4 bytes, so no row is split between blocks and the
  // number of blocks taken follows directly from the row that stops the reading.
  std::string block;
  for (int i = 0; i < 16384; ++i) block += "abc\n";  // 64 KiB
  const struct {
    std::vector<std::string> fields;
    Lines summary;
    Lines faults;
    // The stopping line divided by the rows in a block, rounded up. 1398102 / 16384 is a little
    // over 85, so 86 blocks are taken. 2097152 / 16384 is exactly 128, where adding 16384 in place
    // of 16383 would wrongly give 129. In that second case 2097152 records of 4 bytes would fill
    // 8388608 bytes and leave no room for the end marker.
    int blocks;
  } cases[] = {
      // Records of 6 bytes: (8388608 - 1) / 6 = 1398101 records and the end marker fit.
      {{"A:5"},
       {"fields: A:5", "read as utf-8, values separated by comma"},
       {"line 1398102: the data file can hold at most 1398101 records of 6 bytes",
        "1 fault, nothing written (lines counted from 1 at the top of the input)"},
       (1398102 + 16383) / 16384},
      // Records of 4 bytes: 2097151 fit.
      {{},
       {"fields: F1:3",
        "their lengths come from lines 1 to 2097152 only: the reading stopped there, and the rest "
        "may need more",
        "read as utf-8, values separated by comma"},
       {"line 2097152: the data file can hold at most 2097151 records of 4 bytes",
        "1 fault, nothing written (lines counted from 1 at the top of the input)"},
       (2097152 + 16383) / 16384},
  };
  for (const auto& c : cases) {
    // The number of fields, 1 or 0, is enough to tell the two cases apart in a failure message.
    SCOPED_TRACE(c.fields.size());
    // Nothing but the limit can end this input; if the limit were not applied while reading, the
    // test would not come to an end.
    CountedInput input(block);
    fakes::FakeDisk disk;
    const ImportPlan plan = planImport(disk, "U", c.fields, input, {});
    EXPECT_EQ(c.summary, plan.summary);
    EXPECT_EQ(c.faults, plan.faults);
    EXPECT_EQ(c.blocks, input.taken);  // up to the block of the row that stops, none after
    EXPECT_TRUE(disk.files.empty());
  }
}

// A fault that stops the reading ends it where it stands, not at the end of the block read:
// the same input in one block or in many gives the same faults.
TEST(Import, AStopEndsTheReadingWhereverTheBlockEnds) {
  // The second row has a misplaced quotation mark, which would be a fault of its own if it were
  // read. The missing column C already stops the reading at the header row, so that second fault
  // must not be reported.
  const std::string csv = "A,B\r\nx\"y,z\r\n";
  const Lines expected = {
      "field A:3=C: no column of the header row (line 1) is named \"C\"",
      "1 fault, nothing written (lines counted from the top of the input: the header row is line "
      "1)"};
  // The text has 12 bytes. As one block, the bad row is already in memory when the header row
  // fails; in blocks of 3 the header row ends in the second block and most of the bad row has not
  // been fetched. Both must give the same two lines.
  for (const size_t block : {csv.size(), size_t{3}}) {
    fakes::TextInBlocks input(csv, block);
    fakes::FakeDisk disk;
    EXPECT_EQ(expected, planImport(disk, "S", {"A:3=C"}, input, {.headerRow = true}).faults)
        << block;
  }
}

// An input that fails must not look like one that has ended. Otherwise the rows read so far would
// replace the old database as if they were all of it.
TEST(Import, AReadErrorEndsTheImportAndWritesNothing) {
  class FailingInput : public InputBlocks {
   public:
    int calls = 0;
    std::string_view next() override {
      // The first call hands over a complete, valid row, so there is something that could be
      // written when the second call fails.
      if (++calls == 2) throw FrontEndError{"standard input cannot be read"};
      return "Ann\r\n";
    }
  } input;
  fakes::FakeDisk disk;
  // Replacing is asked for below, so this old file does not cause the early refusal and the import
  // gets as far as reading.
  disk.files["T.HDR"] = "old header";
  try {
    planImport(disk, "T", {"NAME:3"}, input, {.replace = true});
    ADD_FAILURE() << "a read error taken for the end of the input";
  } catch (const FrontEndError& error) {
    EXPECT_EQ("standard input cannot be read", error.line);
  }
  // The old header is still there and is the only file, although the import was allowed to
  // overwrite it.
  EXPECT_EQ((std::map<std::string, std::string>{{"T.HDR", "old header"}}), disk.files);
}

// The mark is three bytes and arrives in three blocks, so looking for it only at the start of the
// first block would miss it. If it stayed, it would count as a character before "Ann" and the
// value would no longer fit in 3.
TEST(Import, AByteOrderMarkSplitOverBlocksIsDropped) {
  class TinyBlocks : public InputBlocks {
   public:
    // The literal is in two parts because a hex escape takes every hex digit that follows: written
    // together, the A of "Ann" would become part of \xBF.
    std::string text =
        "\xEF\xBB\xBF"
        "Ann\r\n";
    size_t at = 0;
    std::string_view next() override {
      // Past the last byte the answer is an empty view, the end of the input, and it stays so if
      // asked again.
      if (at >= text.size()) return {};
      // The view is taken before substr so that the result points into text. Calling substr on the
      // string itself would make a temporary, and the view returned would outlive it.
      return std::string_view(text).substr(at++, 1);
    }
  } input;
  fakes::FakeDisk disk;
  const ImportPlan plan = planImport(disk, "B", {"NAME:3"}, input, {});
  EXPECT_EQ(Lines{}, plan.faults);
  // Looks at the data in the plan itself, as nothing is written here: "Ann" with its closing
  // blank, then the end marker in a record of 4 bytes.
  EXPECT_EQ(blockOf("Ann \\   "), plan.files.data);
}

TEST(Import, MoreRowsThanASortIndexesAreWrittenWithAWarning) {
  // The last count without a warning and the first with one. All rows are written in both cases,
  // since the limit concerns sorting and not storing.
  for (const int rows : {2000, 2001}) {
    SCOPED_TRACE(rows);
    std::string csv;
    // The numbers run from 1 to at most 2001, so they fit NUMBER#:4 and have no leading zeros that
    // would add a warning of their own.
    for (int i = 1; i <= rows; ++i) csv += std::to_string(i) + "\r\n";
    fakes::FakeDisk disk;
    const ImportPlan plan = importDatabase(disk, "N", {"NUMBER#:4"}, csv, {});
    // The blocks are 128 bytes: 2000 records and the marker take 2001 * 5 = 10005 bytes, 2001
    // records take 10010, and both round up to 79 * 128 = 10112. The size therefore cannot show
    // whether the last row was kept, and the row count here does that.
    EXPECT_EQ(rows, plan.files.rows);
    // Records of 4 + 1 bytes and the end marker, in whole 128-byte blocks.
    EXPECT_EQ(10112u, disk.contents("N.DTA")->size());  // 79 blocks either way
    const std::vector<std::string> expected =
        rows > 2000 ? std::vector<std::string>{"2001 records written; a sort indexes only the "
                                               "first 2000"}
                    : std::vector<std::string>{};
    EXPECT_EQ(expected, plan.warnings);
  }
}

}  // namespace
}  // namespace vellumo::frontend
