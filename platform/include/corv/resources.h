// A program's resources: tables in the program's own code, handed to the device once at
// start-up, before anything loads a resource.
//
//   const StringResource strings[] = {{101, u"Нет сигналов"}, {102, u"Сегодня"}};
//   const BitmapResource bitmaps[] = {{307, clock_307_bmp, sizeof clock_307_bmp, nullptr},
//                                     {193, nullptr, 0, "bitmaps/silenced.bmp"}};
//   const ResourceTable resources = {strings, 2, bitmaps, 2};
//   RegisterResources(&resources);
//   ...
//   WCHAR text[64];
//   LoadStringW(instance, 101, text, 64);
//   HBITMAP face = LoadBitmapW(instance, MAKEINTRESOURCEW(307));
//
// A process has one table (one program per process); the instance argument of the load
// calls is accepted as given. The table and everything it points to must outlive its use:
// in practice, static data.
#pragma once

#include <cstdint>

#include "corv/gdi.h"
#include "corv/types.h"

// A resource named by a number, as the load calls take it.
#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(id) \
  (reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(static_cast<WORD>(id))))
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(name) ((reinterpret_cast<uintptr_t>(name) >> 16) == 0)
#endif

struct StringResource {
  UINT id;
  LPCWSTR text;  // terminated
};

// A bitmap as the bytes of a BMP file (1, 4, 8, 24 or 32 bits, uncompressed), either
// built into the program (data and size) or in a file of the host (data null): a relative
// path is taken from the folder of the program's executable.
struct BitmapResource {
  WORD id;
  const BYTE* data;
  DWORD size;
  const char* file;
};

struct ResourceTable {
  const StringResource* strings;
  int string_count;
  const BitmapResource* bitmaps;
  int bitmap_count;
};

// Replaces the process's table; null removes it.
void RegisterResources(const ResourceTable* table);

constexpr LONG ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Copies the string into buffer, cut to capacity - 1 characters, with a terminator, and
// returns the number of characters copied. A capacity of 0 instead stores in *buffer
// (taken as LPCWSTR*) a pointer to the read-only string and returns its length. 0 (and
// ERROR_RESOURCE_NAME_NOT_FOUND) when there is no such string.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity);
// A new bitmap of the screen's kind with the resource's picture; null (and
// ERROR_RESOURCE_NAME_NOT_FOUND) when there is no such bitmap or it cannot be read. The
// caller deletes it with DeleteObject.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
