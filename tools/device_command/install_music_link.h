// The installer's part for the user's music: the documents folder's "My Music" shows the
// user's own music folder, so the sound chooser and the sleep player find it.
#pragma once

#include <filesystem>
#include <optional>

namespace corv::device_command {

// The user's music folder: XDG_MUSIC_DIR of ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs,
// else ~/Music; nullopt when there is no home folder or the entry names the home folder
// itself (the way a user switches the folder off). Whether it exists is not looked at.
std::optional<std::filesystem::path> user_music_folder();

// Makes "\My Documents\My Music" a link to the user's music folder when that folder exists
// and the device has no "My Music" of its own. A documents folder that is itself a link
// (to a host folder, or a card) is left as it is: nothing is written into a user's folder.
// False only when making the link failed.
bool link_user_music();

}  // namespace corv::device_command
