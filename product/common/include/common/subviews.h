#pragma once

// Takes every subview out of `view`. The walk is over the autoreleased copy that
// `subviews` answers, so removing views on the way is safe. Main thread only.

#include "objc/message.h"

namespace common {

inline void remove_all_subviews(id view) {
    using namespace objc::literals;
    id subviews = objc::send<id>(view, "subviews"_sel);
    unsigned long count = objc::send<unsigned long>(subviews, "count"_sel);
    for (unsigned long i = 0; i < count; ++i)
        objc::send(objc::send<id>(subviews, "objectAtIndex:"_sel, i), "removeFromSuperview"_sel);
}

}  // namespace common
