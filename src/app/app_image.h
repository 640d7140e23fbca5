// The image-init sequence of the whole program: the composition root calls every module's
// image-init function, engine and game alike, in one fixed order, and installs the hooks through
// which the engine reaches the game.
//
// Use: KVT_image_init() once at program entry (and in tests that rebuild the image) before any
// other game code.
#pragma once

// Builds the image: sets every module's initial values and handler tables. Called once at
// program entry before any other game code.
void KVT_image_init();
