// Special folders of the device shell, and opening a document with the host's handler.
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

// ---- Opening documents ---------------------------------------------------------------------

constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;  // accepted; the device shows no message
constexpr LONG ERROR_NO_ASSOCIATION = 1155;

struct SHELLEXECUTEINFO {
  DWORD cbSize;  // sizeof(SHELLEXECUTEINFO)
  ULONG fMask;   // SEE_MASK_FLAG_NO_UI or 0
  HWND hwnd;
  LPCWSTR lpVerb;        // null or u"open"
  LPCWSTR lpFile;        // a document's device path, optionally with "#anchor"
  LPCWSTR lpParameters;  // unused for documents; null
  LPCWSTR lpDirectory;   // unused; null
  int nShow;
  HINSTANCE hInstApp;  // out: above 32 on success, as the platform reports
};

// Opens a document of the device with the program the host opens such files with
// (xdg-open, found on the host's PATH; no shell), at its anchor when lpFile ends in
// "#anchor": a help page shows in the host's browser. The call returns once the handler is
// started. FALSE with ERROR_FILE_NOT_FOUND for a missing document, ERROR_INVALID_PARAMETER
// for a bad record, ERROR_NO_ASSOCIATION when the host has no handler: the device log
// ("shell.open.unavailable") and the host's terminal then say where the document is.
BOOL ShellExecuteEx(SHELLEXECUTEINFO* information);
