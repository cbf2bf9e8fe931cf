// The names under which the program meets the desktop.
#pragma once

namespace desktop {

// The application id: the desktop entry's and metainfo's file names and the icon's name.
inline constexpr const char *ApplicationId = "org.velmorinth.Velmorinth";
// MPRIS2: the player's bus name (also what makes it one player at a time) and its object.
inline constexpr const char *MprisBusName = "org.mpris.MediaPlayer2.velmorinth";
inline constexpr const char *MprisObjectPath = "/org/mpris/MediaPlayer2";
inline constexpr const char *MprisRootInterface = "org.mpris.MediaPlayer2";
inline constexpr const char *MprisPlayerInterface = "org.mpris.MediaPlayer2.Player";

} // namespace desktop
