#include "window/scale_mode.h"

#include "Foundation/Foundation.h"
#include "objc/message.h"

using namespace objc;
using namespace objc::literals;

namespace window {

id read_scale_mode_file() {
    return send<id>(objc_getClass("NSDictionary"), "dictionaryWithContentsOfFile:"_sel, ns::string(scale_mode_file_path));
}

bool scale_mode_entry(id dictionary, id bundle_identifier, bool* found) {
    id value = bundle_identifier ? send<id>(dictionary, "objectForKey:"_sel, bundle_identifier) : nil;
    // An entry of a kind with no Boolean reading counts as absent rather than
    // being sent a message it does not answer.
    bool usable = value && send<BOOL>(value, "respondsToSelector:"_sel, "boolValue"_sel);
    if (found) *found = usable;
    return usable && send<BOOL>(value, "boolValue"_sel);
}

}  // namespace window
