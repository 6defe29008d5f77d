// Script actions of the demo around the player's seat: waiting for a
// mission, hunting its fish with a held touch until it is paid, and the
// level-up box's OK.
#pragma once

void RegisterSeatActions();
