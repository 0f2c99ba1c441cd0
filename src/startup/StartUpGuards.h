#pragma once

// The first thing main does, before the application object exists: whatever state the program
// was started in (closed standard descriptors, a quit signal already on its way or blocked, no
// session bus or one that never answers, little address space), start-up and quitting work the same.
void guardStartUp();
