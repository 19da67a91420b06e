// Printing through a real printer system: the scheduler that scripts/test.sh starts (CUPS_SERVER
// names its socket), with a raw queue of each test's own whose capture backend appends every
// job to a file in KAVRO_TEST_PRINT_CAPTURE. Plan reports arrive byte for byte, and a stopped or
// rejecting queue, or one whose printer reports trouble, reads as the printer windows expect.
// Without that scheduler the tests skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "planner/plan_printing.h"
#include "planner/plan_test_support.h"
#include "platform/graphics.h"
#include "platform/printer.h"
#include "printing/printer.h"
#include "ui/keycons.h"

namespace {

namespace fs = whole_run::fs;

class PrintQueueTest : public PlanTest {
 protected:
  void SetUp() override {
    PlanTest::SetUp();
    const char* capture = std::getenv("KAVRO_TEST_PRINT_CAPTURE");
    if (capture == nullptr || std::getenv("CUPS_SERVER") == nullptr) {
      GTEST_SKIP() << "no print scheduler of the tests (scripts/test.sh starts one)";
    }
    output_ = fs::path(capture) / ("kavro-test-" + std::to_string(getpid()) + ".out");
    queue_ = AddQueue("capture:" + output_.string());
    setenv("KAVRO_LPT1", queue_.c_str(), 1);
    unsetenv("KAVRO_LPT1_STATUS");
  }

  void TearDown() override {
    for (const std::string& queue : queues_) Admin("lpadmin -x " + queue);
    if (!output_.empty()) fs::remove(output_);
    unsetenv("KAVRO_LPT1");
    unsetenv("LPDEST");
    PlanTest::TearDown();
  }

  // A new raw queue, enabled and taking jobs, on the device; its name ("" when it failed).
  std::string AddQueue(const std::string& device) {
    const std::string queue = "kavro-test-" + std::to_string(getpid()) + "-" +
                              std::to_string(queues_.size() + 1);
    const std::string said = Admin("lpadmin -p " + queue + " -E -v " + device + " -m raw");
    EXPECT_EQ(said, "");
    if (!said.empty()) return "";
    queues_.push_back(queue);
    return queue;
  }

  // Runs a command of the printer system; "" when it succeeded, otherwise what it said.
  std::string Admin(const std::string& command) const {
    const fs::path said = directory().root() / "admin.out";
    const int status = std::system((command + " >" + said.string() + " 2>&1").c_str());
    if (status == 0) return "";
    return command + ": " + whole_run::read_file(said);
  }

  // What the queue's device has received once it holds `size` bytes, or after 30 seconds.
  std::string Captured(std::size_t size) const {
    for (int wait = 0; wait < 300; ++wait) {
      std::error_code error;
      if (fs::exists(output_) && fs::file_size(output_, error) >= size) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return whole_run::read_file(output_);
  }

  std::string queue_;  // the queue of LPT1, capturing into output_
  fs::path output_;
  std::vector<std::string> queues_;
};

TEST_F(PrintQueueTest, PlanReportsArriveByteForByte) {
  struct Case {
    const char* name;
    unsigned char phase_key;
    const char* expected;
    bool default_queue;  // the queue reached as the printer system's default, no KAVRO_LPT1
  };
  const Case cases[] = {
      {"one phase", '5', "report-phase5.prn", false},
      {"all phases", '6', "report-all.prn", false},
      {"all phases to the default queue", '6', "report-all.prn", true},
  };
  std::string printed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.default_queue) {
      unsetenv("KAVRO_LPT1");
      setenv("LPDEST", queue_.c_str(), 1);
    }
    FillTestPlan("ACME");
    shared_state.action_code = 10;
    shared_state.last_key = c.phase_key;
    shared_state.printer_state = 1;
    PrintPlan();
    EXPECT_EQ(shared_state.action_code, 99);
    EXPECT_EQ(shared_state.printer_state, 1);
    EXPECT_FALSE(platform::file_exists("SALESPLN.PRN")) << "the printed report's file is gone";
    printed += ExpectedFile(c.expected);
    EXPECT_EQ(Captured(printed.size()), printed) << "each job once, as the report was written";
  }
}

TEST_F(PrintQueueTest, StoppedOrRejectingQueueIsNotAvailable) {
  EXPECT_EQ(platform::lpt1_status(), 0x90) << "an idle queue is ready";

  // Stopped: not available, and the user is asked whether to make the printer available.
  ASSERT_EQ(Admin("cupsdisable " + queue_), "");
  EXPECT_EQ(platform::lpt1_status(), 0x80);
  PaintPlainScreen();
  DrawPrinterKeycon(kKeyconNormal, 485, 58);
  const fs::path shot = directory().root() / "asked.png";
  Script("shot " + shot.string() + "\nkey N\n");
  shared_state.printer_state = 1;
  EXPECT_EQ(check_printer(9), 0);
  EXPECT_EQ(shared_state.printer_state, 0) << "No: the report goes to its file";
  ASSERT_TRUE(platform::read_png(shot.string(), platform::page(0))) << "the question never came";
  ExpectMatchesGolden("printer-window-2");

  // Rejecting jobs: not available either, and a print file sent all the same is refused.
  ASSERT_EQ(Admin("cupsenable " + queue_), "");
  ASSERT_EQ(Admin("cupsreject " + queue_), "");
  EXPECT_EQ(platform::lpt1_status(), 0x80);
  whole_run::write_file("SALESPLN.PRN", "refused\r\n\f");
  EXPECT_EQ(platform::send_file_to_lpt1("SALESPLN.PRN"), -1);

  // Taking jobs again: ready, and the file prints.
  ASSERT_EQ(Admin("cupsaccept " + queue_), "");
  EXPECT_EQ(platform::lpt1_status(), 0x90);
  whole_run::write_file("SALESPLN.PRN", "accepted\r\n\f");
  EXPECT_EQ(platform::send_file_to_lpt1("SALESPLN.PRN"), 0);
  EXPECT_EQ(Captured(11), "accepted\r\n\f") << "nothing of the refused file";
}

TEST_F(PrintQueueTest, TroubleThePrinterReportsReadsAsTheStatusByte) {
  // The report backend takes each job and reports the reason, as a printer in trouble does.
  struct Case {
    const char* reason;
    int status;
  };
  const Case cases[] = {{"media-empty-error", 0x30}, {"media-jam-error", 0x18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string queue = AddQueue(std::string("report:") + c.reason);
    ASSERT_NE(queue, "");
    setenv("KAVRO_LPT1", queue.c_str(), 1);
    EXPECT_EQ(platform::lpt1_status(), 0x90) << "ready until a job meets the trouble";
    whole_run::write_file("SALESPLN.PRN", "the plan\r\n\f");
    ASSERT_EQ(platform::send_file_to_lpt1("SALESPLN.PRN"), 0);
    int status = 0x90;
    for (int wait = 0; wait < 300 && status == 0x90; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      status = platform::lpt1_status();
    }
    EXPECT_EQ(status, c.status);
  }

  // Out of paper: the user is told twice, and the report is not printed.
  setenv("KAVRO_LPT1", queues_.at(1).c_str(), 1);
  Script("key SPACE\nkey SPACE\n");
  shared_state.printer_state = 1;
  EXPECT_EQ(check_printer(9), 1);
  EXPECT_EQ(shared_state.printer_state, 0);
}

}  // namespace
