#pragma once

namespace Platform {

// How many descriptors one part of a long run may keep open at once. What the process may open
// (RLIMIT_NOFILE) less what is open already and a few the rest of the program keeps for itself
// is shared out: a deep walk's open levels, the copy's open folders and the copied files waiting
// for their syncs take `quarters` of it at most (a quarter each for the walk and the folders, half
// for the waiting files), so that together they stay within the limit, whatever it is and however
// deep the tree. At least 1, at most `most`, which is all a part takes under an ample limit.
int descriptorShare(int most, int quarters = 1);

}
