// Foundation's additions to the root class, and the lookups between names and
// classes or selectors. isEqual: and hash stay the runtime's (identity).

#include <cstdio>

#include "Foundation/NSString.h"
#include "foundation_classes.h"
#include "string_state.h"

using namespace objc::literals;

namespace foundation {

namespace {

// Gives the root class its default descriptions and converts between names and classes or
// selectors. The conversions to text return autoreleased strings, or null for a null argument. The
// conversions from text reject non-strings and names with an embedded zero byte.
id instance_description(id self, SEL) {
    char text[256];
    std::snprintf(text, sizeof text, "<%s: %p>", class_getName(object_getClass(self)), static_cast<void*>(self));
    return objc_autorelease(make_string(text));
}
// A class describes itself by its name.
id class_description(id self, SEL) { return objc_autorelease(make_string(class_getName(reinterpret_cast<Class>(self)))); }

}  // namespace

// Extends a class that already exists, so there is no class pair to allocate or register.
void register_object_additions() {
    Class root = objc_getClass("NSObject");
    objc::add_method(root, "description"_sel, &instance_description);
    objc::add_method(root, "debugDescription"_sel, &instance_description);
    objc::add_class_method(root, "description"_sel, &class_description);
}

}  // namespace foundation

Class NSClassFromString(NSString* name) {
    if (!ns::is_string(name)) return Nil;
    const std::string& text = foundation::string_text(name);
    // c_str() would end at the zero byte, and the lookup would find a class for just the part
    // before it.
    if (text.find('\0') != std::string::npos) return Nil;
    return objc_lookUpClass(text.c_str());
}

NSString* NSStringFromClass(Class cls) {
    if (!cls) return nullptr;
    return static_cast<NSString*>(objc_autorelease(foundation::make_string(class_getName(cls))));
}

NSString* NSStringFromSelector(SEL selector) {
    if (!selector) return nullptr;
    return static_cast<NSString*>(objc_autorelease(foundation::make_string(sel_getName(selector))));
}

SEL NSSelectorFromString(NSString* name) {
    if (!ns::is_string(name)) return nullptr;
    const std::string& text = foundation::string_text(name);
    if (text.empty() || text.find('\0') != std::string::npos) return nullptr;
    // Registers the name if it is new, so an unknown name still gives a selector, whereas an
    // unknown class name gives Nil.
    return sel_registerName(text.c_str());
}
