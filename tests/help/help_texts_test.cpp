// Tests of the shipped help texts and of their tool: a source for every topic the screens
// name, each page of each text within the page (rows and width) when it is drawn, F10 on
// each topic paging through to its icon page and back to the screen, the same on the menus
// with and without the help database, and kavro-db
// import-help refusing a bad source by file and line without writing anything.
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "help/help_screens.h"
#include "help/help_text.h"
#include "help/help_viewer.h"
#include "help_test_support.h"
#include "menus/main_menu.h"
#include "platform/text.h"

namespace {

// The topics the screens set, with the screen code each is shown on.
struct TopicCase {
  const char* topic;
  int screen_code;
};
constexpr TopicCase kTopics[] = {
    {"001", 1},   {"006", 81},  {"008", 91},  {"065", 901}, {"088", 901}, {"089", 901}, {"055", 911},
    {"056", 912}, {"057", 921}, {"058", 922}, {"059", 931}, {"060", 932}, {"061", 941},
    {"062", 942}, {"063", 951}, {"064", 952}, {"078", 99},  {"159", 99},  {"068", 999},
    {"148", 999}, {"121", 999}, {"069", 999}, {"149", 999}, {"122", 999}, {"046", 711},
    {"047", 711}, {"049", 712}, {"119", 711}, {"160", 811}, {"051", 811}, {"053", 812},
    {"120", 811}, {"048", 81},  {"052", 91},  {"050", 81},  {"054", 91},  {"074", 211},
    {"075", 221}};

// The code page's letters and signs are text like ASCII's; its control characters are not.
TEST(HelpTextCharacters, TheCodePagesPrintableCharactersAreText) {
  struct Case {
    const char* text;
    bool good;
  };
  const Case cases[] = {
      {"Caf\x82 Nu\xA4" "ez, \x90mile, \x99sterreich", true},
      {"\xC9\xCD\xBB \xB0\xB1\xB2 \xFF", true},
      {"bell \x07", false},
      {"delete \x7F", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckLineText(c.text, static_cast<int>(std::strlen(c.text))).empty(), c.good)
        << c.text;
  }
  std::string record(kHelpRecordSize, '\0');
  std::memcpy(record.data(), "074", 3);
  std::memcpy(record.data() + kHelpCodeOffset, "9   ", 4);
  std::memcpy(record.data() + kHelpTextOffset, "Jos\x82\x07!", 6);
  HelpText text;
  ASSERT_TRUE(ReadHelpRecord(record.data(), "074", text));
  EXPECT_STREQ(text.lines[0].text, "Jos\x82 !");
}

class HelpTextsTest : public HelpTest {
 protected:
  static std::vector<std::string> ShippedRecords() {
    std::vector<std::string> records;
    for (const auto& [name, text] : ShippedSources()) records.push_back(Record(name, text));
    return records;
  }
};

TEST_F(HelpTextsTest, EveryTopicOfTheScreensHasItsOwnSource) {
  std::set<std::string> shipped;
  for (const auto& [name, text] : ShippedSources()) {
    const std::string topic = name.substr(0, 3);
    EXPECT_TRUE(shipped.insert(topic).second) << "topic " << topic << " twice";
  }
  for (const TopicCase& c : kTopics) EXPECT_EQ(shipped.count(c.topic), 1u) << c.topic;
  EXPECT_EQ(shipped.size(), std::size(kTopics));
}

// Each topic on its screen: F10 shows page 1, a key page 2, a key the icon page, a key gives
// the screen back as it was; every line of text fits inside its page.
TEST_F(HelpTextsTest, EachTopicPagesToItsIconPageAndFitsItsPages) {
  MakeHelpDatabase(ShippedRecords());
  for (const TopicCase& c : kTopics) {
    SCOPED_TRACE(c.topic);
    ResetSharedState();
    SetTopic(c.topic);
    shared_state.screen_code = static_cast<std::int16_t>(c.screen_code);
    PaintBusyScreen();
    const auto before = SavePage();
    Script("shot " + ShotPath("first") + "\nkey SPACE\nkey SPACE\nshot " + ShotPath("icons") +
           "\nkey SPACE");
    show_help();
    EXPECT_TRUE(PageUnchanged(before));
    const HelpExtent extent = last_help_extent();
    // Every line ends inside the page, with the margin its left side has (text from x 60).
    EXPECT_LE(extent.right, 580);
    EXPECT_EQ(extent.lines_left_out, 0);
    EXPECT_EQ(shared_state.screen_code, c.screen_code);
    LoadShot("first");
    // The window's frame and body are there, the screen beside them is not.
    EXPECT_EQ(pixel(50, 175), 5);
    EXPECT_EQ(pixel(53, 175), 13);
    EXPECT_EQ(pixel(20, 175), before[175 * 640 + 20]);
    LoadShot("icons");
    const bool word_button = c.screen_code == 221 || c.screen_code / 10 == 71 ||
                             c.screen_code / 10 == 81;
    // The icon page's bottom box: its colour 11 inner outline at y0 - 2.
    EXPECT_EQ(pixel(300, word_button ? 314 : 298), 11);
  }
}

// The lines of a shipped source: code and text.
struct SourceLine {
  std::string code;
  std::string text;
};
std::vector<SourceLine> LinesOf(const std::string& source) {
  std::vector<SourceLine> lines;
  std::istringstream in(source);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.size() < 5) continue;
    lines.push_back({line.substr(0, 4), line.substr(5)});
  }
  return lines;
}

int ScreenOfTopic(const std::string& topic) {
  for (const TopicCase& c : kTopics) {
    if (topic == c.topic) return c.screen_code;
  }
  return 0;
}

// A row of key pictures shows the letters a .. h, or the digits 1 .. 6: the keys its line
// names are those, and on a menu every digit shown chooses one of the menu's lines.
TEST_F(HelpTextsTest, EachRowOfKeyPicturesShowsTheKeysItsLineNames) {
  for (const auto& [name, source] : ShippedSources()) {
    SCOPED_TRACE(name);
    const std::vector<SourceLine> lines = LinesOf(source);
    for (const SourceLine& line : lines) {
      if (line.code[0] != '4') continue;
      SCOPED_TRACE(line.text);
      if (line.code[2] == '5') {
        if (ScreenOfTopic(name.substr(0, 3)) != 901) continue;
        for (char digit = '1'; digit <= '6'; ++digit) {
          const bool listed = std::any_of(lines.begin(), lines.end(), [&](const SourceLine& l) {
            return l.code[0] == '0' && l.text.size() > 1 && l.text[0] == digit && l.text[1] == ' ';
          });
          EXPECT_TRUE(listed) << "digit " << digit << " chooses nothing";
        }
        continue;
      }
      const std::size_t dots = line.text.find(" .. ");
      ASSERT_NE(dots, std::string::npos);
      ASSERT_GT(dots, 0u);
      EXPECT_EQ(std::tolower(static_cast<unsigned char>(line.text[dots - 1])), 'a');
      EXPECT_EQ(std::tolower(static_cast<unsigned char>(line.text[dots + 4])), 'h');
    }
  }
}

// The transfer copies the chosen events (the day they came from keeps them): no text says
// that events move.
TEST_F(HelpTextsTest, NoTextSaysATransferMovesEvents) {
  for (const auto& [name, source] : ShippedSources()) {
    SCOPED_TRACE(name);
    for (const SourceLine& line : LinesOf(source)) {
      std::string lower = line.text;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (lower.find("event") == std::string::npos) continue;
      EXPECT_EQ(lower.find("move"), std::string::npos) << line.text;
    }
  }
}

// A plain line that goes on in the next line (it ends without a stop, a comma or a colon and
// the next begins in lower case) fills at least half the page, as a paragraph's lines do.
TEST_F(HelpTextsTest, ParagraphsAreNotBrokenShort) {
  // The help's line font: font 1, gap 2, the transparent face.
  platform::set_text_font(shared_state.font_hlv13);
  platform::set_text_face(platform::kFaceTransparent);
  platform::set_text_gap(2);
  for (const auto& [name, source] : ShippedSources()) {
    SCOPED_TRACE(name);
    const std::vector<SourceLine> lines = LinesOf(source);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      const SourceLine& line = lines[i];
      const SourceLine& next = lines[i + 1];
      if (line.code != "0   " || next.code[0] != '0' || line.text.empty() || next.text.empty()) {
        continue;
      }
      if (std::string(".:;,-").find(line.text.back()) != std::string::npos) continue;
      if (!std::islower(static_cast<unsigned char>(next.text[0]))) continue;
      EXPECT_GE(platform::text_width(line.text.c_str()), (584 - 60) / 2) << line.text;
    }
  }
}

// Faults found in the wording, each said right now.
TEST_F(HelpTextsTest, TheWordingSaysWhatTheScreensDo) {
  struct WordingCase {
    const char* topic;
    const char* says;
    const char* not_says;
  };
  const WordingCase cases[] = {
      {"006", "Lists the dates that hold a schedule;", "hold schedule"},
      // The typed F7 goes to the day before on every day screen.
      {"046", "|F7 - Goes to the day before\n", "keycon only"},
      {"047", "|F7 - Goes to the day before\n", "keycon only"},
      {"049", "|F7 - Goes to the day before\n", "keycon only"},
      {"051", "|F7 - Goes to the day before\n", "keycon only"},
      {"053", "|F7 - Goes to the day before\n", "keycon only"},
      {"160", "|F7 - Goes to the day before\n", "keycon only"},
      {"119", "this day keeps them", "nothing is moved"},
      {"120", "this day keeps them", "nothing is moved"},
  };
  std::map<std::string, std::string> sources;
  for (const auto& [name, source] : ShippedSources()) sources[name.substr(0, 3)] = source;
  for (const WordingCase& c : cases) {
    SCOPED_TRACE(c.topic);
    const std::string& source = sources[c.topic];
    EXPECT_NE(source.find(c.says), std::string::npos);
    EXPECT_EQ(source.find(c.not_says), std::string::npos);
  }
}

// --- kavro-db import-help ------------------------------------------------------------------

int RunTool(const std::string& arguments, std::string& output) {
  const std::string command =
      std::string(KAVRO_BUILD_DIR) + "/kavro-db " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[512];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pipe == nullptr ? -1 : pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(HelpTextsTest, ImportHelpRefusesABadSourceByFileAndLineAndWritesNothing) {
  namespace fs = std::filesystem;
  fs::create_directory("texts");
  std::ofstream("texts/006-menu.txt") << "1   |Menu\n0   |Plain\n9   |\n";
  std::ofstream("texts/008-other.txt") << "# comment\n1   |Other\nQ   |bad code\n9   |\n";
  std::string output;
  EXPECT_EQ(RunTool("import-help texts", output), 1);
  EXPECT_NE(output.find("texts/008-other.txt:3: unknown line type 'Q'"), std::string::npos)
      << output;
  EXPECT_FALSE(fs::exists("KAVHELP.KDB"));

  struct BadCase {
    const char* source;
    const char* problem;
  };
  const BadCase cases[] = {
      {"1   |Menu\n", "008-other.txt:1: no end line"},
      {"1   Menu\n9   |\n", "008-other.txt:1: a text line is its four-character line code"},
      {"2 0 |F0 - none\n9   |\n", "008-other.txt:1: a function-key line"},
      {"8   |\n8   |\n9   |\n", "008-other.txt:2: a second page break"},
      {"9   |\n0   |after\n", "008-other.txt:2: text after the end line"},
      {"0   |\tTab\n9   |\n", "008-other.txt:1: the text holds a character"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.source);
    std::ofstream("texts/008-other.txt") << c.source;
    output.clear();
    EXPECT_EQ(RunTool("import-help texts", output), 1);
    EXPECT_NE(output.find(c.problem), std::string::npos) << output;
  }
  std::string rows = "1   |Tall\n";
  for (int i = 0; i < 22; ++i) rows += "0   |row\n";
  std::ofstream("texts/008-other.txt") << rows << "9   |\n";
  output.clear();
  EXPECT_EQ(RunTool("import-help texts", output), 1);
  EXPECT_NE(output.find("008-other.txt: page 1 is 351 pixels high"), std::string::npos)
      << output;
  EXPECT_FALSE(fs::exists("KAVHELP.KDB"));

  // A whole file's problem names the file and says what is wrong with it.
  struct FileCase {
    const char* file;
    const char* source;
    const char* problem;
  };
  const FileCase files[] = {
      {"1234-x.txt", "1   |Menu\n9   |\n",
       "texts/1234-x.txt: a help source is named by its topic's three digits, a dash and a name"},
      {"075.txt", "1   |Menu\n9   |\n", "texts/075.txt: a help source is named"},
      {"075-.txt", "1   |Menu\n9   |\n", "texts/075-.txt: a help source is named"},
      {"07x-menu.txt", "1   |Menu\n9   |\n", "texts/07x-menu.txt: a help source is named"},
      {"009-empty.txt", "", "texts/009-empty.txt: holds no text lines"},
      {"009-notes.txt", "# only a comment\n\n", "texts/009-notes.txt: holds no text lines"},
      {"008-again.txt", "1   |Again\n9   |\n",
       "texts/008-other.txt: topic 008 is given by texts/008-again.txt already"},
  };
  for (const FileCase& c : files) {
    SCOPED_TRACE(c.file);
    std::ofstream("texts/008-other.txt") << "1   |Other\n9   |\n";
    std::ofstream(std::string("texts/") + c.file) << c.source;
    output.clear();
    EXPECT_EQ(RunTool("import-help texts", output), 1);
    EXPECT_NE(output.find(c.problem), std::string::npos) << output;
    EXPECT_EQ(output.find(":0:"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists("KAVHELP.KDB"));
    fs::remove(std::string("texts/") + c.file);
  }

  // Good sources replace the database; a bad one later leaves that database as it was.
  std::ofstream("texts/008-other.txt") << "1   |Other\n9   |\n";
  output.clear();
  EXPECT_EQ(RunTool("import-help texts", output), 0) << output;
  const auto size = fs::file_size("KAVHELP.KDB");
  const auto stamp = fs::last_write_time("KAVHELP.KDB");
  std::ofstream("texts/008-other.txt") << "1   |Other\nQ   |x\n9   |\n";
  output.clear();
  EXPECT_EQ(RunTool("import-help texts", output), 1);
  EXPECT_EQ(fs::file_size("KAVHELP.KDB"), size);
  EXPECT_EQ(fs::last_write_time("KAVHELP.KDB"), stamp);
}

TEST_F(HelpTextsTest, InitMakesTheHelpDatabaseOfTheShippedTexts) {
  std::string output;
  ASSERT_EQ(RunTool("init made", output), 0) << output;
  EXPECT_NE(output.find("KAVHELP.KDB: made with 38 help topics"), std::string::npos) << output;
  std::filesystem::current_path("made");
  SetTopic("065");
  shared_state.screen_code = 901;
  EXPECT_EQ(load_help_record(), HelpLoad::kFound);
  EXPECT_STREQ(shared_state.help_record + kHelpTextOffset, "Sales Cycle Planner Phase Menu");
  std::filesystem::current_path(directory().data());
}

}  // namespace

namespace {

// On the menus themselves: F10 pages through the help and Esc gives the menu back exactly,
// and with the help database gone the database window comes and the menu goes on.
TEST_F(HelpTextsTest, MenusGiveTheirScreenBackAfterTheHelp) {
  struct MenuCase {
    int program_code;
    int action_code;
    const char* leave;  // the key that then ends the menu
  };
  for (bool with_database : {true, false}) {
    std::filesystem::remove("KAVHELP.KDB");
    std::filesystem::remove("KAVHELP.KDX");
    if (with_database) MakeHelpDatabase(ShippedRecords());
    for (const MenuCase& c : {MenuCase{7, 0, "1"}, MenuCase{8, 0, "1"}, MenuCase{9, 15, "1"}}) {
      SCOPED_TRACE(std::to_string(c.program_code) + (with_database ? " with" : " without"));
      ResetSharedState();
      shared_state.program_code = static_cast<std::int16_t>(c.program_code);
      shared_state.action_code = static_cast<std::int16_t>(c.action_code);
      const std::string help = with_database ? "key SPACE\nkey SPACE\nkey ESC\n" : "key ESC\n";
      Script("shot " + ShotPath("menu") + "\nkey F10\n" + help + "shot " + ShotPath("again") +
             "\nkey " + c.leave);
      RunMainMenu();
      EXPECT_EQ(shared_state.last_key, c.leave[0]);
      LoadShot("menu");
      const auto menu = SavePage();
      LoadShot("again");
      EXPECT_TRUE(PageUnchanged(menu));
    }
  }
}

}  // namespace
