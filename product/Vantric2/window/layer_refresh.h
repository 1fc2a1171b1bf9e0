#pragma once

// What the window commands need of the layer refresh: the external-layer window
// shows a host view placed by one floating window, which takes it back when it
// closes or is minimised. Main thread only.

#include "objc/objc.h"

namespace window {

// Empties the external-layer window if `window` placed what it shows.
void take_back_external_layer(id window);

}  // namespace window
