#pragma once

#include <QtGui/QIcon>

// One of the program's two-image icons (Pictures::mainIcon, Pictures::aboutIcon) as a QIcon of
// both its sizes; a null icon where the file is not such an icon. The icons are read here rather
// than by Qt's ICO reader: that reader lays a 16-colour icon's mask in through a colour-managed
// grey conversion whose tables cost a window's first icon about a million instructions and
// 250 KiB at start-up, more than the icon itself.
QIcon builtInIcon(const char* path);
