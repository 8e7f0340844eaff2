// Special folders of the device shell.
#pragma once

#include "corv/types.h"

struct HWND__;
using HWND = HWND__*;

struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;

constexpr int CSIDL_PERSONAL = 5;  // My Documents
constexpr int CSIDL_APPDATA = 26;  // Application Data

using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline bool SUCCEEDED(HRESULT result) { return result >= 0; }
inline bool FAILED(HRESULT result) { return result < 0; }

// The shell's allocator; item lists it hands out are freed with Free.
struct IMalloc {
  virtual void* Alloc(ULONG size) = 0;
  virtual void Free(void* block) = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IMalloc() = default;
};

HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST* item_list);
// Writes the device path of the item list, at most MAX_PATH characters with the terminator.
BOOL SHGetPathFromIDListW(LPITEMIDLIST item_list, LPWSTR path);
HRESULT SHGetMalloc(IMalloc** allocator);
