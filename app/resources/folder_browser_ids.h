// The ids of the folder browser's control (its templates are DialogFolderBrowser*).
#pragma once

constexpr int FolderTreeId = 1055;  // the tree of music folders
