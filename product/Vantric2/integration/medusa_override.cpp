/*
 * Asks the scale-mode file's entry first and falls back to the saved system implementation only
 * when there is none.
 */
#include "integration/medusa_override.h"

#include "objc/message.h"
#include "objc/ref.h"
#include "window/scale_mode.h"

using namespace objc;
using namespace objc::literals;

namespace integration {

BOOL (*g_is_medusa_capable_previous)(id, SEL) = nullptr;

BOOL is_medusa_capable(id self, SEL sel) {
    bool found = false;
    bool entry = false;
    {
        AutoreleasePool pool;
        entry = window::scale_mode_entry(window::scale_modes_for_query(), send<id>(self, "bundleIdentifier"_sel), &found);
    }
    // The choice rests on found, so an entry of false still overrides a system yes.
    return found ? entry : g_is_medusa_capable_previous(self, sel);
}

}  // namespace integration
