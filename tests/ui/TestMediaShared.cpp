// The media generator of the kit tests, built into this binary as well.
#include "../kit/TestMedia.cpp"
