#pragma once

// What the window commands need of the layer refresh: the external-layer window
// shows a host view placed by one floating window, which takes it back when it
// closes or is minimised; a window built around ready host views hands its
// external ones over. Main thread only.

#include "objc/objc.h"

namespace window {

// Empties the external-layer window if `window` placed what it shows.
void take_back_external_layer(id window);

// Moves the external-scene host views that `window`'s content view holds into the
// external-layer window, as a refresh would have placed them; for a window built
// around host views made directly.
void place_external_layers(id window);

}  // namespace window
