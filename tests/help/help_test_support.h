// The fixture of the help tests: a screen test in a temporary data directory, help records
// built from source lines or read from the shipped help sources, KAVHELP.KDB made from them,
// and a caller's screen with something on it to give back.
#pragma once

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/schemas/databases.h"
#include "engine/schemas/repair.h"
#include "frame/shared_state.h"
#include "help/help_text.h"
#include "platform/backend.h"
#include "support/data_directory_screen.h"
#include "support/screen_fixture.h"

class HelpTest : public DataDirectoryScreenTest {
 protected:

  // A record compiled from source lines ("CCCC|text", one a line) for the topic.
  static std::string Record(const std::string& topic, const std::string& source) {
    std::string record;
    std::string problem;
    EXPECT_TRUE(CompileHelpSource(topic + ".txt", source, record, problem)) << problem;
    return record;
  }

  // The shipped help sources, file name and text.
  static std::vector<std::pair<std::string, std::string>> ShippedSources() {
    std::vector<std::pair<std::string, std::string>> sources;
    const std::filesystem::path folder = std::string(KAVRO_SOURCE_DIR) + "/src/help/texts";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      sources.emplace_back(entry.path().filename().string(), text.str());
    }
    std::sort(sources.begin(), sources.end());
    return sources;
  }

  // KAVHELP.KDB in the current directory holding these records.
  static void MakeHelpDatabase(const std::vector<std::string>& records) {
    std::filesystem::remove("KAVHELP.KDB");
    std::filesystem::remove("KAVHELP.KDX");
    std::string problem;
    ASSERT_TRUE(create_filled_database(
        "KAVHELP.KDB", kavhelp_record_size,
        std::vector<FieldDef>(kavhelp_fields, kavhelp_fields + kavhelp_field_count), records,
        problem))
        << problem;
  }

  static void SetTopic(const char* topic) { std::memcpy(shared_state.help_topic, topic, 4); }

  // A caller's screen that is not plain: stripes of every colour, so that any pixel the help
  // fails to give back shows.
  static void PaintBusyScreen() {
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        platform::page(0).pixel[y][x] = static_cast<std::uint8_t>((x / 7 + y / 5) % 16);
      }
    }
  }

  static std::string ShotPath(const std::string& name) {
    return ::testing::TempDir() + "kavro_help_" + std::to_string(getpid()) + "_" + name + ".png";
  }

  // Page 0 as the PNG the script shot.
  static void LoadShot(const std::string& name) {
    ASSERT_TRUE(platform::read_png(ShotPath(name), platform::page(0))) << ShotPath(name);
  }

};
