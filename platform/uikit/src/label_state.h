#pragma once

// The C++ state of a UILabel. Main thread only.

#include "uikit_private.h"

namespace uikit_impl {

struct LabelState {
    Ref<> text;        // an NSString copy; nil: no text
    Ref<> text_color;  // black unless set
    Ref<> font;        // the system font of size 17 unless set
    long alignment = 4;
    long number_of_lines = 1;
};

extern objc::IvarBlock<LabelState> g_label_storage;
inline LabelState& label_state(id label) { return g_label_storage(label); }

}  // namespace uikit_impl
