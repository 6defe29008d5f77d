// Script actions of the demo in the fishing game: a touch held on a fish
// (the cannon turns to it and fires while it is held) and its release.
#pragma once

void RegisterGameActions();
