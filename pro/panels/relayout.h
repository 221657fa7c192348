#pragma once

class wxWindow;

// Lays a window's sizers out again by growing it one pixel and back while
// it is frozen (a plain Layout misses children whose best size changed).
void ForceRelayout(wxWindow* window);
