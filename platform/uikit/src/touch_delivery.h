#pragma once

// Touch delivery: the finger's touch sequences, what each view has heard of them,
// and settling after every delivery (held touchesBegan and touchesEnded released,
// waiting recognisers resolved, finished ones reset). Main thread only.

#include "objc/block.h"
#include "objc/objc.h"

namespace uikit_impl::touch_delivery {

// A recogniser took the touch: the view is sent touchesCancelled (if it heard of
// the touch and not yet of its end) and hears nothing more of it.
void cancel_in_view(id touch);
// Runs work that delivers touches or changes gestures (a host touch call, a
// recogniser's timer), then settles. Host touch calls made meanwhile stop the process.
void run_delivery(const Block<void()>& work);
// Settles now unless a delivery is running (it settles when it ends).
void settle_soon();

}  // namespace uikit_impl::touch_delivery
