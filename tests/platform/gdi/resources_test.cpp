// The program's resource table: strings and bitmaps by id.
#include "corv/resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/gdi_fixture.h"
#include "support/test_device.h"

namespace {

using corv::testing::make_bmp;

constexpr COLORREF Yellow = RGB(255, 255, 0);
constexpr COLORREF Black = RGB(0, 0, 0);
// Const rather than constexpr, because a reinterpret_cast is not allowed in a constant expression.
HINSTANCE const Instance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x10000));

// Registers a table for one test and removes it afterwards.
class Resources : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the table is unregistered while it still
  // exists.
  void TearDown() override { RegisterResources(nullptr); }
  // The list and the table are kept as members so that the pointers passed on stay valid until
  // TearDown. The picture bytes and paths are not copied: the test's own vectors and strings must
  // outlive its loads. The 3 must match the size of strings_.
  void use(const std::vector<BitmapResource>& bitmaps) {
    bitmaps_ = bitmaps;
    table_ = ResourceTable{strings_, 3, bitmaps_.data(), static_cast<int>(bitmaps_.size())};
    RegisterResources(&table_);
  }
  // The picture of a loaded bitmap, by GetPixel.
  std::vector<COLORREF> pixels_of(HBITMAP bitmap, int width, int height) {
    // GetPixel reads through a context, so the bitmap is selected into a temporary one and
    // released again before returning, which lets the caller delete it. Pixels come row by row
    // from the top, the order the expected lists use.
    HDC context = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(context, bitmap);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(context, x, y));
    }
    SelectObject(context, previous);
    DeleteDC(context);
    return pixels;
  }

  corv::testing::TestDevice device_;
  const StringResource strings_[3] = {{101, u"Нет сигналов"}, {102, u"Сегодня"}, {7, u""}};
  std::vector<BitmapResource> bitmaps_;
  ResourceTable table_{};
};

TEST_F(Resources, LoadStringCopiesAndCuts) {
  use({});
  struct Case {
    UINT id;
    int capacity;
    int expected_length;
    std::u16string expected;
  };
  // The capacity counts the terminator, the returned length does not: 13 just holds the 12
  // characters, 4 cuts them to 3, and 1 leaves room for the terminator alone.
  const Case cases[] = {
      {101, 64, 12, u"Нет сигналов"},
      {101, 13, 12, u"Нет сигналов"},
      {101, 4, 3, u"Нет"},
      {101, 1, 0, u""},
      {7, 8, 0, u""},
      {999, 8, 0, u""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "id " << test.id << " capacity " << test.capacity);
    // One longer than the largest capacity, 64, so that buffer[test.capacity] is a valid element
    // in every case and still holds its # if the call kept within bounds.
    WCHAR buffer[65];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(LoadStringW(Instance, test.id, buffer, test.capacity), test.expected_length);
    EXPECT_EQ(std::u16string(buffer), test.expected);
    // Nothing is written past the capacity.
    EXPECT_EQ(buffer[test.capacity], u'#');
  }
  // Cleared so that the error read below can only come from this call.
  SetLastError(0);
  WCHAR buffer[4];
  EXPECT_EQ(LoadStringW(Instance, 999, buffer, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

  // A capacity of 0 hands out the read-only string itself.
  LPCWSTR direct = nullptr;
  // With capacity 0 the buffer argument is taken as the address of a pointer to fill in, hence the
  // cast; the result is the string's full length, 7.
  EXPECT_EQ(LoadStringW(Instance, 102, reinterpret_cast<LPWSTR>(&direct), 0), 7);
  EXPECT_EQ(std::u16string(direct), u"Сегодня");
}

// Picture: a 29 x 3 clock bitmap, yellow on the diagonal stripes, black elsewhere, stored
// in each of the file layouts. Expected: the same picture whatever the layout.
TEST_F(Resources, LoadBitmapReadsEachLayout) {
  // Row 0 is yellow at x = 0, 4, 8 and row 2 at x = 2, 6, 10, so a picture read upside down would
  // not match. A width of 29 also forces row padding: 87 bytes become 88 at 24 bits, and 29 become
  // 32 at 8 bits.
  auto picture = [](int x, int y) { return (x + y) % 4 == 0 ? Yellow : Black; };
  auto indexed = [&](int x, int y) { return picture(x, y) == Yellow ? 1u : 0u; };
  const std::vector<uint8_t> bottom_up_24 = make_bmp(29, 3, 24, false, picture);
  const std::vector<uint8_t> top_down_32 = make_bmp(29, 3, 32, true, picture);
  const std::vector<uint8_t> palette_8 = make_bmp(29, 3, 8, false, indexed, {Black, Yellow});
  use({{307, bottom_up_24.data(), static_cast<DWORD>(bottom_up_24.size()), nullptr},
       {308, top_down_32.data(), static_cast<DWORD>(top_down_32.size()), nullptr},
       {309, palette_8.data(), static_cast<DWORD>(palette_8.size()), nullptr}});
  std::vector<COLORREF> expected;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 29; ++x) expected.push_back(picture(x, y));
  }
  for (WORD id : {307, 308, 309}) {
    SCOPED_TRACE(testing::Message() << "bitmap " << id);
    HBITMAP bitmap = LoadBitmapW(Instance, MAKEINTRESOURCEW(id));
    ASSERT_NE(bitmap, nullptr);
    BITMAP record{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof record, &record), static_cast<int>(sizeof record));
    EXPECT_EQ(record.bmWidth, 29);
    // Positive for the top-down file too, although its header stores -3.
    EXPECT_EQ(record.bmHeight, 3);
    EXPECT_EQ(pixels_of(bitmap, 29, 3), expected);
    EXPECT_TRUE(DeleteObject(bitmap));
  }
}

TEST_F(Resources, LoadBitmapFromAFileAndFailures) {
  const std::vector<uint8_t> bytes =
      make_bmp(2, 2, 24, false, [](int x, int) { return x == 0 ? Yellow : Black; });
  const std::string path = (device_.folder() / "silenced.bmp").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // A truncated file and a picture claiming more rows than it has must both fail cleanly.
  std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 4);
  // Each 2-pixel row takes 8 bytes, so the whole file has 54 + 16 = 70; the truncated copy's 66
  // end inside the second stored row.
  std::vector<uint8_t> lying = bytes;
  // This is the low byte of the height field; 255 rows would need 2040 bytes of pixels where 16
  // are present.
  lying[22] = 0xFF;  // height 255
  use({{193, nullptr, 0, path.c_str()},
       {194, truncated.data(), static_cast<DWORD>(truncated.size()), nullptr},
       {195, lying.data(), static_cast<DWORD>(lying.size()), nullptr},
       {196, nullptr, 0, "no such file.bmp"}});

  HBITMAP bitmap = LoadBitmapW(Instance, MAKEINTRESOURCEW(193));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(pixels_of(bitmap, 2, 2), (std::vector<COLORREF>{Yellow, Black, Yellow, Black}));
  DeleteObject(bitmap);
  // 197 has no entry in the table at all, yet it must report the same error as the damaged
  // pictures and the absent file.
  for (WORD id : {194, 195, 196, 197}) {
    SCOPED_TRACE(testing::Message() << "bitmap " << id);
    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(Instance, MAKEINTRESOURCEW(id)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  }
  // Id 193 loaded above, so its failure here comes from the table being gone, not from the
  // picture.
  RegisterResources(nullptr);
  EXPECT_EQ(LoadBitmapW(Instance, MAKEINTRESOURCEW(193)), nullptr);
}

}  // namespace
