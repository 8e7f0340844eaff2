// A temporary device with the alarm core's process-wide records fresh for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/alarm_store.h"
#include "core/settings_store.h"
#include "corv/registry.h"
#include "corv/text.h"
#include "support/test_device.h"

namespace corv::testing {

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings = SettingsRecord{};
    InstallDirFound = FALSE;
  }
  void TearDown() override { FreeAlarmTable(); }

  // Opens a key below HKEY_LOCAL_MACHINE, creating it.
  static HKEY Key(const std::u16string& path);
  static void SetNumber(const std::u16string& key, const std::u16string& name, DWORD value);
  static void SetText(const std::u16string& key, const std::u16string& name,
                      const std::u16string& text);
  static void SetBytes(const std::u16string& key, const std::u16string& name, DWORD type,
                       const std::string& bytes);
  // Reads a value back; false when it is missing.
  static bool GetNumber(const std::u16string& key, const std::u16string& name, DWORD* value);
  static bool GetText(const std::u16string& key, const std::u16string& name, std::u16string* text,
                      DWORD* type = nullptr, DWORD* size = nullptr);
  static bool KeyExists(const std::u16string& path);

  TestDevice device_;
};

}  // namespace corv::testing
