// UTF-16 text calls of the device: lengths, copies, comparisons, formatting,
// number parsing and code-page conversion.
#pragma once

// The C library's wchar_t wcstol and wcsncmp must be declared before our char16_t overloads
// below: std:: then names only the C ones, and &std::wcstol (used by std::stol) stays
// unambiguous in every file that includes this header.
#include <cwchar>

#include "corv/types.h"

int lstrlenW(LPCWSTR text);
LPWSTR lstrcpyW(LPWSTR destination, LPCWSTR source);
// Copies at most capacity - 1 characters and always terminates (capacity > 0).
LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int capacity);
LPWSTR lstrcatW(LPWSTR destination, LPCWSTR source);
// Ordinal comparisons; the "i" form ignores case (full Unicode simple folding).
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int wcsncmp(LPCWSTR a, LPCWSTR b, int count);

// Formats like the platform's wsprintfW: %s (UTF-16 text), %d, %i, %u, %x, %X, %c,
// %ld/%lu, flags '-' and '0', a width and %%. The output buffer is taken to hold
// 1024 characters, as on the platform. Returns the characters written, without the terminator.
int wsprintfW(LPWSTR output, LPCWSTR format, ...);
// The same with an explicit capacity in characters; the output is always terminated
// and cut short when it does not fit.
int wnsprintfW(LPWSTR output, int capacity, LPCWSTR format, ...);

// The platform's wide-string-to-long: skips leading white space, takes an optional sign,
// reads digits of the base (0 picks 8, 10 or 16 from the prefix) and stops at the first
// other character. No digits give 0 and leave *end at the start. Out-of-range values clamp.
long wcstol(const WCHAR* text, WCHAR** end, int base);

// Code pages: CP_UTF8 (65001) and 1251 (Cyrillic); CP_ACP is the device's code page.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr UINT CP_WINDOWS_1251 = 1251;

// Like the platform's: a length of -1 converts through the terminator and counts it;
// a zero output size asks for the size needed. A character the code page cannot
// represent (or invalid input) makes the call fail with 0 and
// ERROR_NO_UNICODE_TRANSLATION; a too-small buffer fails with ERROR_INSUFFICIENT_BUFFER.
// default_char and used_default are accepted for shape and must be null.
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_length, LPSTR bytes,
                        int byte_size, LPCSTR default_char, BOOL* used_default);
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR bytes, int byte_length, LPWSTR wide,
                        int wide_size);
