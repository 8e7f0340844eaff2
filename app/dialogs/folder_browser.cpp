// Placeholder until the folder browser lands: it is always cancelled.
#include "app/dialogs/folder_browser.h"

WCHAR ChosenFolderPath[MAX_PATH];

INT_PTR OpenFolderBrowser(HWND, WORD) { return 2; }
