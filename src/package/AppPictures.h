// The program's own six pictures, loaded from its resources folder on first
// use and kept for the rest of the run. Each accessor hands every caller the
// same picture object; callers must not draw into it. A load that fails gives
// nil and is tried again on the next call.
#pragma once

#include "platform/FolderItem.h"
#include "platform/Picture.h"

PicturePtr icn_Brisquel_128();  // "icn_Brisquel_128.png": the program's icon
PicturePtr SoundImage160();     // "SoundImage160.png": shown while a sound plays
PicturePtr ShinIcon();          // "ShinIcon.bmp": gloss screen-blended over icons
PicturePtr IconBackMsk128();    // "IconBackMsk128.bmp": the icon outline mask
PicturePtr errorpic();          // "errorpic.png": placeholder for no picture
PicturePtr errormsk();          // "errormsk.png": errorpic's mask

// The resources folder: the one next to the running program
// (<bin>/../share/brisquel), then the build tree's, then the install prefix's.
// Nil when none exists.
FolderItemPtr ResourcesFolder();

// Test hooks: use folder in place of the lookup (nil: look up again), and
// forget the cached pictures.
void SetResourcesFolderForTesting(FolderItemPtr folder);
void ClearAppPicturesForTesting();
