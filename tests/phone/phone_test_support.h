// The fixture of the phone list and dialer tests: a headless screen with the fonts loaded
// (ScreenTest), run inside a fresh data directory made by kavro-db init that becomes the
// current directory, with a phone list filled from CSV through kavro-db import-phones and
// COM1 pointed at a device.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/schemas/databases.h"
#include "frame/parameters.h"
#include "frame/shared_state.h"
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

  struct Person {
    std::string name, title, company, phone;  // in code page 437, as the file holds them
  };
  // The phone list becomes these people, written straight with the engine.
  static void StorePhones(const std::vector<Person>& people) {
    std::remove("PHONE.KDB");
    for (const FieldDef& field : phone_fields) {
      if (field.index_name[0] != '\0') std::remove(field.index_name);
    }
    ASSERT_EQ(Database::create("PHONE.KDB", phone_record_size, phone_field_count, phone_fields), 0);
    Database* phones = Database::open("PHONE.KDB", "r+", phone_field_count, phone_fields);
    ASSERT_NE(phones, nullptr);
    ASSERT_EQ(Database::lock(phones, 4), 0);
    for (const Person& person : people) {
      char record[phone_record_size] = {};
      std::memcpy(record, person.name.data(), person.name.size());
      std::memcpy(record + 26, person.title.data(), person.title.size());
      std::memcpy(record + 52, person.company.data(), person.company.size());
      std::memcpy(record + 123, person.phone.data(), person.phone.size());
      ASSERT_EQ(Database::insert(phones, record), 0);
    }
    ASSERT_EQ(Database::close(phones), 0);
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
