// Which files the player and the M4A exporter may open: a real sound or movie
// container, read as a plain local file. Descriptions of network streams
// (SDP), playlists, concatenation lists and reference files are refused, so a
// package entry can never make the media library open a socket or another
// file.
#pragma once

#include "platform/FolderItem.h"

// The media library's demuxers allowed to read a file (FFmpeg format names).
inline constexpr const char* kMediaFormatWhitelist =
    "caf,wav,w64,aiff,mp3,mov,avi,aac,flac,ogg,amr,au,mpeg,mpegts";
// The only protocol the media library may use, also for files it opens itself.
inline constexpr const char* kMediaProtocolWhitelist = "file";

// Not a picture, and its first bytes are those of a sound or movie container.
bool IsPlayableMediaFile(const FolderItem& file);
