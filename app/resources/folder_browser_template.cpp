// Dialogs 179 (portrait), 330 (176x220) and 331 (landscape), "Выбрать папку": one tree of
// the music folders each, sized for its screen class.
#include "app/resources/folder_browser_template.h"

#include <iterator>

#include "app/resources/dialog_ids.h"
#include "app/resources/folder_browser_ids.h"
#include "corv/controls.h"
#include "corv/window.h"

namespace {

constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | DS_SETFONT;
constexpr DWORD TreeStyle = TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP;

// clang-format off
const DialogItemTemplate PortraitItems[] = {
    {WC_TREEVIEWW, u"", FolderTreeId, TreeStyle, 7, 2, 105, 100, 0},
};
const DialogItemTemplate SmallItems[] = {
    {WC_TREEVIEWW, u"", FolderTreeId, TreeStyle, 7, 2, 87, 80, 0},
};
const DialogItemTemplate LandscapeItems[] = {
    {WC_TREEVIEWW, u"", FolderTreeId, TreeStyle, 1, 2, 143, 70, 0},
};
// clang-format on

}  // namespace

const DialogTemplate FolderBrowserTemplates[] = {
    {DialogFolderBrowserPortrait, DialogStyle, u"Выбрать папку", u"Tahoma", 8, 0, 0, 139, 143,
     PortraitItems, static_cast<int>(std::size(PortraitItems)), 0},
    {DialogFolderBrowserSmall, DialogStyle, u"Выбрать папку", u"Tahoma", 8, 0, 0, 139, 143,
     SmallItems, static_cast<int>(std::size(SmallItems)), 0},
    {DialogFolderBrowserLandscape, DialogStyle, u"Выбрать папку", u"Tahoma", 8, 0, 0, 145, 80,
     LandscapeItems, static_cast<int>(std::size(LandscapeItems)), 0},
};
const int FolderBrowserTemplateCount = static_cast<int>(std::size(FolderBrowserTemplates));
