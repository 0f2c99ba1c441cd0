#pragma once

// What a screen reader, a magnifier or a click router reads of the windows' places is in the
// screen's own pixels, n times the windows' designed ones while they are zoomed: every accessible
// object of the program reports its rectangle there, and finds its children by points there. Qt's
// own bridge to the accessibility bus passes the designed rectangles on unchanged, so each object
// goes to the bus wrapped in one that converts them. At 1x the conversion changes nothing.
//
// Called before the first window is made and at every change of zoom: each call also wraps what
// was made since without it.
void installZoomedAccessibility();
