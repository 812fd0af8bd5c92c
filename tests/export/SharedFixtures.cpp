// The picture fixtures of the entry-list tests and the media generator of the
// kit tests, built into this binary as well.
#include "../entrylist/EntryFixtures.cpp"
#include "../kit/TestMedia.cpp"
