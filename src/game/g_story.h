// Story texts: the text of every story row, loaded with the game graphics.
#pragma once

// Loads the text of every story row (loading step at 75 %).
void story_load_all();
