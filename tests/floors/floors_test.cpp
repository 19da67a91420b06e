// The floors of src/: every include of a source or header names a file of its own floor or of one
// below. The build keeps the same order through its include folders; this reads the files
// themselves, so that a header moved between the floors' lists cannot open a way up unseen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The floors bottom up, by folder under src/.
const std::map<std::string, int> kFolderFloors = {
    {"platform", 0}, {"engine", 1},  {"engine/schemas", 1}, {"frame", 2},   {"ui", 3},
    {"help", 4},     {"printing", 4}, {"planner", 5},       {"phone", 5},   {"calendar", 5},
    {"tickler", 5},  {"menus", 6},
};
constexpr int kStartUpFloor = 7;

// The files that stand on another floor than their folder's, each for the reason given.
struct FloorException {
  const char* file;  // under src/, without its extension: the header and the source
  int floor;
  const char* reason;
};
const FloorException kExceptions[] = {
    {"frame/parameters", 3, "shows the database error windows"},
    {"frame/resources", 3, "shows the font load error"},
    {"frame/way_out", 3, "shows the last window on the way back to the shell"},
    {"engine/schemas/database_windows", 3, "the database error windows themselves"},
    {"frame/start", kStartUpFloor, "the start-up"},
    {"frame/main", kStartUpFloor, "the start-up"},
    {"frame/screen_hooks", kStartUpFloor, "fills the screens' hooks with the programs above"},
};

int FloorOf(const std::string& path) {
  const std::string stem = fs::path(path).replace_extension().string();
  for (const FloorException& exception : kExceptions) {
    if (stem == exception.file) return exception.floor;
  }
  const std::string folder = fs::path(path).parent_path().string();
  const auto floor = kFolderFloors.find(folder);
  return floor == kFolderFloors.end() ? -1 : floor->second;
}

struct UpwardInclude {
  std::string file;
  std::string included;
};

std::vector<UpwardInclude> UpwardIncludes() {
  const fs::path src = fs::path(KAVRO_SOURCE_DIR) / "src";
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<UpwardInclude> found;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const std::string file = fs::relative(entry.path(), src).string();
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string included = match[1];
      const int below = FloorOf(included);
      if (below < 0 || below > FloorOf(file)) found.push_back({file, included});
    }
  }
  return found;
}

TEST(Floors, EveryFileOfSrcHasAFloor) {
  const fs::path src = fs::path(KAVRO_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const std::string file = fs::relative(entry.path(), src).string();
    EXPECT_GE(FloorOf(file), 0) << file << " stands in a folder of no floor";
  }
}

TEST(Floors, NoFileIncludesAFloorAboveItsOwn) {
  for (const UpwardInclude& upward : UpwardIncludes()) {
    ADD_FAILURE() << upward.file << " includes " << upward.included << " from a floor above";
  }
}

// The floors are told apart as the build tells them: the screens do not reach the programs, the
// help or the menus, and help and printing do not reach the programs.
struct FloorCase {
  const char* file;
  const char* included;
  bool allowed;
};

TEST(Floors, TellsTheFloorsApartAsTheBuildDoes) {
  const FloorCase cases[] = {
      {"ui/field_editor.cpp", "ui/windows.h", true},
      {"ui/field_editor.cpp", "frame/shared_state.h", true},
      {"ui/field_editor.cpp", "frame/parameters.h", true},
      {"ui/field_editor.cpp", "help/hover_help.h", false},
      {"ui/field_editor.cpp", "calendar/transfer_window.h", false},
      {"ui/date_select.cpp", "menus/main_menu.h", false},
      {"help/help_screens.cpp", "ui/drawing.h", true},
      {"help/help_screens.cpp", "planner/plan_records.h", false},
      {"phone/phone_list.cpp", "planner/plan_records.h", true},
      {"calendar/day_screen.cpp", "menus/popups.h", false},
      {"frame/shared_state.cpp", "ui/drawing.h", false},
      {"frame/parameters.cpp", "engine/schemas/database_windows.h", true},
      {"engine/database.cpp", "frame/shared_state.h", false},
      {"frame/start.cpp", "menus/popups.h", true},
  };
  for (const FloorCase& c : cases) {
    EXPECT_EQ(FloorOf(c.included) <= FloorOf(c.file), c.allowed) << c.file << " → " << c.included;
  }
}

}  // namespace
