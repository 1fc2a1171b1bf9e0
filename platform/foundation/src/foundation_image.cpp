// The foundation image's initialiser. The runtime image, a dependency, has
// registered NSObject by the time this runs; classes register superclass first.

#include "foundation_classes.h"

namespace {

__attribute__((constructor)) void register_foundation_classes() {
    using namespace foundation;
    register_object_additions();
    register_string();
    register_mutable_string();
    register_number();
    register_array();
    register_mutable_array();
    register_dictionary();
    register_mutable_dictionary();
    register_data();
    register_date();
    register_notification();
    register_notification_center();
    register_process_info();
}

}  // namespace

namespace foundation {

id alloc_instance(id cls) {
    using namespace objc::literals;
    return objc::send<id>(cls, "alloc"_sel);
}

}  // namespace foundation
