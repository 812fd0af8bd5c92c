// Fixture writers shared with the entry-list and kit tests.
#include "../entrylist/EntryFixtures.cpp"
#include "../kit/TestMedia.cpp"
