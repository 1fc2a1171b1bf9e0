/*
 * Both getters read one property of the first value in the layout's role map; with no item, the
 * message goes to nil and so gives nil.
 */
#include "integration/app_layout.h"

#include "objc/message.h"

using namespace objc;
using namespace objc::literals;

namespace integration {

namespace {

id first_layout_item(id layout) {
    id values = send<id>(send<id>(layout, "rolesToLayoutItemsMap"_sel), "allValues"_sel);
    // objectAtIndex: raises on an empty array.
    if (send<unsigned long>(values, "count"_sel) == 0) return nil;
    return send<id>(values, "objectAtIndex:"_sel, 0UL);
}

}  // namespace

id app_layout_bundle_identifier(id self, SEL) { return send<id>(first_layout_item(self), "bundleIdentifier"_sel); }

id app_layout_scene_identifier(id self, SEL) { return send<id>(first_layout_item(self), "uniqueIdentifier"_sel); }

}  // namespace integration
