#pragma once

// A process-wide window above the overlay that shows one layer-host view at a time
// (the main library's external-layer window, the add-on's keyboard-layer window).
// It is made at the first need and kept for the life of the process. It remembers
// which floating window placed the host view it shows, so that the floating window
// takes it back when it closes, is minimised, or its scene no longer has the layer;
// a host view placed by another window stays. Each library keeps its own. Main
// thread only.

#include "common/subviews.h"
#include "objc/message.h"
#include "objc/ref.h"

namespace common {

class LayerWindow {
public:
    // Shows `host_view` alone, placed by `placer`; `make` answers a new window (owned)
    // at the first need.
    template <class Make>
    void place(id host_view, id placer, Make&& make) {
        using namespace objc::literals;
        if (!m_window) m_window = make();
        remove_all_subviews(m_window);
        objc::send(m_window, "addSubview:"_sel, host_view);
        m_placed_by = placer;
    }

    // Takes back what `placer` placed, if the window still shows it.
    void take_back(id placer) {
        if (!m_window || !placer || m_placed_by.get() != placer) return;
        remove_all_subviews(m_window);
        m_placed_by = nullptr;
    }

    id window() const { return m_window; }

private:
    id m_window = nullptr;  // never released: it lives as long as the process
    WeakRef<objc_object> m_placed_by;
};

}  // namespace common
