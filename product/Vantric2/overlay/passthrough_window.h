#pragma once

// FWPassthroughWindow: the full-screen transparent window that holds every floating
// window. It takes a touch only where a floating window is, so a touch elsewhere
// falls through to the windows below. On devices other than iPads it turns with
// the device. Its class owns the process-wide state: the shared instance, the
// current rotation angle and the windowed-id registry. Main thread only.
//
// FWPassthroughView: a view with the same pass-through hit testing; on iPads it is
// the view of the overlay's root view controller.

#include "objc/objc.h"

namespace overlay {

void register_passthrough_classes();

// The replacement of SpringBoard's applicationDidFinishLaunching: and its slot.
extern void (*g_did_finish_launching_previous)(id, SEL, id);
void did_finish_launching(id self, SEL sel, id application);

}  // namespace overlay
