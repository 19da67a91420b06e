// The fixture of the phone list and dialer tests: a headless screen with the fonts loaded
// (ScreenTest), run inside a fresh data directory made by kavro-db init that becomes the
// current directory, with a phone list filled from CSV through kavro-db import-phones and
// COM1 pointed at a device.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/parameters.h"
#include "frame/shared_state.h"
#include "platform/backend.h"
#include "support/screen_fixture.h"
#include "support/data_directory_screen.h"
#include "support/whole_run.h"

class PhoneTest : public DataDirectoryScreenTest {
 protected:
  void SetUp() override {
    DataDirectoryScreenTest::SetUp();
    const whole_run::Result made = whole_run::run(
        whole_run::built_program("kavro-db"), {"kavro-db", "init", directory().data().string()},
        directory().root());
    ASSERT_EQ(made.exit_code, 0) << made.err;
    read_parameters();
  }

  void TearDown() override {
    unsetenv("KAVRO_COM1");
    DataDirectoryScreenTest::TearDown();
  }

  // The phone list becomes the people of the CSV rows (name,title,company,phone,fax).
  void ImportPhones(const std::string& rows) const {
    whole_run::write_file(directory().root() / "phones.csv",
                          "name,title,company,phone,fax\n" + rows);
    const whole_run::Result imported = whole_run::run(
        whole_run::built_program("kavro-db"),
        {"kavro-db", "import-phones", (directory().root() / "phones.csv").string(), "--replace"},
        directory().data());
    ASSERT_EQ(imported.exit_code, 0) << imported.err << imported.out;
  }

  // The user's area code, in the shared state and in the parameters.
  static void SetLocalAreaCode(const char* code) {
    std::memcpy(shared_state.local_area_code, code, 3);
    save_parameters(1, code[0], code[1], code[2]);
  }

  // phone_record holding a card with this phone number.
  static void SetCard(const std::string& name, const std::string& phone) {
    std::memset(shared_state.phone_record, 0, sizeof shared_state.phone_record);
    std::memcpy(shared_state.phone_record, name.data(), std::min<std::size_t>(name.size(), 25));
    std::memcpy(shared_state.phone_record + 123, phone.data(),
                std::min<std::size_t>(phone.size(), 25));
  }
};
