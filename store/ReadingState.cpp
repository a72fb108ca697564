#include "store/ReadingState.h"

void saveReadingState() {}
void loadReadingState() {}
