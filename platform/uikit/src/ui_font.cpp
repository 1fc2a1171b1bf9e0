// UIFont: the system font at a size and a weight.

#include "UIKit/UIFont.h"

#include "font_state.h"

namespace uikit_impl {

// Registers UIFont, a pair of point size and weight. The class methods and the C++ maker all end
// in one helper that builds an autoreleased font of a given class, so a subclass asked for a font
// answers its own kind. Nothing here alters a font once it is made.
objc::IvarBlock<FontState> g_font_storage;

namespace {

id font_of_class(id cls, double size, double weight) {
    id font = make_owned(reinterpret_cast<Class>(cls));
    g_font_storage(font) = FontState{size, weight};
    return objc_autorelease(font);
}

id system_font_weight(id cls, SEL, double size, double weight) { return font_of_class(cls, size, weight); }
id system_font(id cls, SEL, double size) { return font_of_class(cls, size, UIFontWeightRegular); }
id bold_system_font(id cls, SEL, double size) { return font_of_class(cls, size, UIFontWeightBold); }

double point_size(id self, SEL) { return g_font_storage(self).point_size; }
id with_size(id self, SEL, double size) {
    // Carries over the receiver's class and weight; only the size changes.
    return font_of_class(reinterpret_cast<id>(object_getClass(self)), size, g_font_storage(self).weight);
}

BOOL is_equal(id self, SEL, id other) {
    if (other == self) return YES;
    if (!is_kind(other, classes().font)) return NO;
    const FontState& a = g_font_storage(self);
    const FontState& b = g_font_storage(other);
    // The comparison is exact: sizes 17 and 17.01 make different fonts.
    return a.point_size == b.point_size && a.weight == b.weight;
}

// Sharing the object is sound because its size and weight stay fixed. The extra retain gives the
// caller the reference that copy promises.
id copy(id self, SEL) { return objc_retain(self); }

}  // namespace

// The entry for C++ code, which needs the class registered first. The font is autoreleased, so a
// caller that keeps it must take a reference.
id make_font(double point_size, double weight) {
    return font_of_class(reinterpret_cast<id>(classes().font), point_size, weight);
}

void register_font() {
    Class cls = objc_allocateClassPair(classes().ns_object, "UIFont", 0);
    g_font_storage.add_to(cls);
    objc::add_class_method(cls, "systemFontOfSize:weight:"_sel, &system_font_weight);
    objc::add_class_method(cls, "systemFontOfSize:"_sel, &system_font);
    objc::add_class_method(cls, "boldSystemFontOfSize:"_sel, &bold_system_font);
    objc::add_method(cls, "pointSize"_sel, &point_size);
    objc::add_method(cls, "fontWithSize:"_sel, &with_size);
    objc::add_method(cls, "isEqual:"_sel, &is_equal);
    objc::add_method(cls, "copy"_sel, &copy);
    objc_registerClassPair(cls);
    classes().font = cls;
}

}  // namespace uikit_impl
