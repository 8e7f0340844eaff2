// The device file system: backslash paths below the device root, looked up without
// regard to case and keeping their case.
#pragma once

#include "corv/datetime.h"
#include "corv/types.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;  // with DIRECTORY: a storage card's folder
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
// CreateFileW: opens a folder too, to be asked about with GetFileInformationByHandle.
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwOID;  // a digest of which real file it is: equal for every path or link to one
  WCHAR cFileName[MAX_PATH];
};

DWORD GetFileAttributesW(LPCWSTR path);
// The pattern's last component may hold * and ?; they match without regard to case.
// "." and ".." are never reported.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* found);
BOOL FindClose(HANDLE find);

// The storage cards of the device (device.conf's card.NAME = HOST-FOLDER lines whose host
// folder is there), in the order of those lines: cFileName is the card's folder name below
// the root ("Storage Card"), the attributes FILE_ATTRIBUTE_DIRECTORY | TEMPORARY.
// INVALID_HANDLE_VALUE with ERROR_NO_MORE_FILES when there is none; FindClose ends it.
HANDLE FindFirstFlashCard(WIN32_FIND_DATAW* found);
BOOL FindNextFlashCard(HANDLE find, WIN32_FIND_DATAW* found);

// Reading only: GENERIC_READ with OPEN_EXISTING. With FILE_FLAG_BACKUP_SEMANTICS a folder
// opens as well (any access but writing); such a handle is for GetFileInformationByHandle
// and cannot be read.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD flags, HANDLE template_file);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD to_read, LPDWORD read, void* overlapped);
// INVALID_FILE_SIZE on failure; a size whose low part is all ones leaves ERROR_SUCCESS.
DWORD GetFileSize(HANDLE file, LPDWORD size_high);
struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
  DWORD dwOID;  // the digest the find data carries for the same file
};
// What an open file or folder is. The volume serial number with the file index names one
// real file or folder, whichever path or link reached it.
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);
// Closes any handle the device handed out: files, finds, processes.
BOOL CloseHandle(HANDLE handle);
