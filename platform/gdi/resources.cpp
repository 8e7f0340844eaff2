// The program's resource table: strings and bitmaps by id.
#include "corv/resources.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/device_log.h"
#include "gdi/bmp_file.h"
#include "gdi/gdi_objects.h"

namespace {

// Lookups read the pointer through this reference and RegisterResources assigns through it. As a
// function-local static it is initialised on first use, so a table can be registered even from
// another file's static initialiser.
const ResourceTable*& registered_table() {
  static const ResourceTable* table = nullptr;
  return table;
}

// Relative resource files live beside the program's host executable.
std::filesystem::path resource_path(const char* file) {
  std::filesystem::path path(file);
  if (path.is_absolute()) return path;
  char executable[PATH_MAX] = {};
  // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
  ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (length <= 0) return path;
  return std::filesystem::path(executable).parent_path() / path;
}

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), {});
}

const BitmapResource* find_bitmap_resource(WORD id) {
  const ResourceTable* table = registered_table();
  if (table == nullptr || table->bitmaps == nullptr) return nullptr;
  // Of entries with the same id the first wins. The result points into the registered table, not
  // at a copy.
  for (int index = 0; index < table->bitmap_count; ++index) {
    if (table->bitmaps[index].id == id) return &table->bitmaps[index];
  }
  return nullptr;
}

}  // namespace

namespace corv::gdi {
const ResourceTable* registered_resources() { return registered_table(); }
}  // namespace corv::gdi

// Keeps only the pointer, so the table and its texts, which LoadStringW can hand out directly,
// must stay alive while they are in use. A later call replaces the table; null makes lookups find
// nothing.
void RegisterResources(const ResourceTable* table) { registered_table() = table; }

int LoadStringW(HINSTANCE /*instance: one table per process*/, UINT id, LPWSTR buffer,
                int capacity) {
  const ResourceTable* table = registered_table();
  const StringResource* found = nullptr;
  if (table != nullptr && table->strings != nullptr) {
    for (int index = 0; index < table->string_count; ++index) {
      if (table->strings[index].id == id && table->strings[index].text != nullptr) {
        found = &table->strings[index];
        break;
      }
    }
  }
  if (buffer == nullptr || capacity < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (found == nullptr) {
    // With capacity 0 the buffer stands for a pointer rather than characters, so a failed lookup
    // leaves it alone.
    if (capacity > 0) buffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  const int length = static_cast<int>(std::char_traits<char16_t>::length(found->text));
  // Capacity 0 asks for the text itself: buffer is then the address of a pointer, which receives
  // the table's own string, uncopied, and the full length is returned.
  if (capacity == 0) {
    *reinterpret_cast<LPCWSTR*>(buffer) = found->text;
    return length;
  }
  // One unit is held back for the terminator: a text of 10 units with capacity 8 copies 7, puts
  // the 0 at buffer[7] and answers 7.
  const int copied = std::min(length, capacity - 1);
  std::char_traits<char16_t>::copy(buffer, found->text, static_cast<size_t>(copied));
  buffer[copied] = 0;
  return copied;
}

HBITMAP LoadBitmapW(HINSTANCE /*instance: one table per process*/, LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  const BitmapResource* resource = find_bitmap_resource(id);
  if (resource == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Declared out here because data points into it until decode_bmp has run. The file is read only
  // when the entry has no data in memory.
  std::vector<uint8_t> file_bytes;
  const uint8_t* data = resource->data;
  size_t size = resource->size;
  if (data == nullptr && resource->file != nullptr) {
    file_bytes = read_file(resource_path(resource->file));
    data = file_bytes.data();
    size = file_bytes.size();
  }
  auto picture = corv::gdi::decode_bmp(data, size, corv::gdi::MaxBitmapSide);
  if (!picture) {
    corv::LogLine("gdi.error")
        .add("what", "LoadBitmap")
        .add("id", int{id})
        .add("file", resource->file)
        .write();
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  corv::gdi::Bitmap* bitmap =
      corv::gdi::make_bitmap(picture->width, picture->height, std::move(picture->pixels));
  return bitmap == nullptr ? nullptr : reinterpret_cast<HBITMAP>(bitmap->handle);
}
