// After the registry was rebuilt from a damaged file, the first window that shows tells the
// user, once; later windows, of this process or another, do not repeat it.
#include <string>

#include "base/database_repair.h"
#include "base/device.h"
#include "platform/window/window_fixture.h"
#include "support/device_log_reader.h"
#include "support/host_program.h"

namespace corv::testing {
namespace {

class RegistryRepairNoticeTest : public WindowTest {};

TEST_F(RegistryRepairNoticeTest, TheFirstWindowShownTellsOfTheRepairOnce) {
  write_host_file(registry_database(), std::string(8192, '\x55'));
  sqlite::repair_damaged_database(registry_database().string());
  ASSERT_NE(sqlite::database_repair_notice(device_.folder()), "");

  HWND first = make_window(u"First", WS_OVERLAPPED);
  ShowWindow(first, SW_SHOW);
  std::vector<std::string> boxes = log_lines("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(json_field(boxes[0], "text").find("The registry was damaged"), std::string::npos)
      << boxes[0];

  HWND second = make_window(u"Second", WS_OVERLAPPED);
  ShowWindow(second, SW_SHOW);
  EXPECT_EQ(log_lines("msgbox").size(), 1u);
  // The dump keeps saying it while the damaged file is kept.
  EXPECT_NE(sqlite::database_repair_notice(device_.folder()), "");
}

}  // namespace
}  // namespace corv::testing
