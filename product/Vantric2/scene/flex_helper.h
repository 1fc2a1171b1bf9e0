#pragma once

// FWFlexHelper: class operations only, the system's one way into the home screen's
// scene bookkeeping. Every operation is sent to the class through ordinary
// dispatch, also from within, so a replacement installed later reaches every caller.
// Main thread only.

namespace scene {

void register_flex_helper_class();

}  // namespace scene
