// UIColor and its CGColor: immutable component colours.

#include "UIKit/UIColor.h"

#include <cmath>
#include <functional>

#include "color_state.h"

namespace uikit_impl {

using uikit_control::Rgba;

// Holds colours as red, green, blue and alpha in UIColor objects, each of which can hand out a
// CGColor with the same components. Class methods build colours through one helper, C++ callers
// build plain UIColors, and both kinds of object can be read back as components. No method here
// changes a UIColor's components after it is made, and the cached CGColor, equality, hashing and
// copying all rely on that.
objc::IvarBlock<ColorState> g_color_storage;
objc::IvarBlock<CGColorState> g_cg_color_storage;

// The result is autoreleased, so a caller that keeps it must take its own reference.
id make_color(const Rgba& rgba) {
    id color = make_owned(classes().color);
    g_color_storage(color).rgba = rgba;
    return objc_autorelease(color);
}

// Reads either kind of colour object. Any other object gives nullopt, which callers must check
// before using the value.
std::optional<Rgba> components_of(id color) {
    if (is_kind(color, classes().color)) return g_color_storage(color).rgba;
    if (is_kind(color, classes().cg_color)) return g_cg_color_storage(color).rgba;
    return std::nullopt;
}

// Makes the CGColor on the first request and keeps it in the colour, so later calls return the
// same object. The colour owns it, and the caller receives no reference of its own.
id cg_color_of(id color) {
    ColorState& state = g_color_storage(color);
    if (!state.cg_color) {
        state.cg_color = adopt(make_owned(classes().cg_color));
        // Copying once is enough because the colour's components stay fixed. Code that changed
        // them later would leave this copy stale.
        g_cg_color_storage(state.cg_color).rgba = state.rgba;
    }
    return state.cg_color;
}

namespace {

// Made with the receiver's class, so subclasses answer their own kind.
id color_of_class(id cls, const Rgba& rgba) {
    id color = make_owned(reinterpret_cast<Class>(cls));
    g_color_storage(color).rgba = rgba;
    return objc_autorelease(color);
}

id color_with_rgba(id cls, SEL, double red, double green, double blue, double alpha) {
    return color_of_class(cls, Rgba{red, green, blue, alpha});
}
id color_with_white(id cls, SEL, double white, double alpha) { return color_of_class(cls, Rgba{white, white, white, alpha}); }
id color_with_cg_color(id cls, SEL, id cg_color) {
    const auto rgba = components_of(cg_color);
    // A UIColor passed here works as well, since the component reader takes both kinds. An object
    // that is neither gives nil.
    return rgba ? color_of_class(cls, *rgba) : nil;
}

// Each use defines one class method implementation. Components run from 0 to 1, and going through
// the shared helper keeps the receiver's class.
#define NAMED_COLOR(function, r, g, b, a) \
    id function(id cls, SEL) { return color_of_class(cls, Rgba{r, g, b, a}); }
NAMED_COLOR(black_color, 0, 0, 0, 1)
NAMED_COLOR(dark_gray_color, 1.0 / 3, 1.0 / 3, 1.0 / 3, 1)
NAMED_COLOR(gray_color, 0.5, 0.5, 0.5, 1)
NAMED_COLOR(light_gray_color, 2.0 / 3, 2.0 / 3, 2.0 / 3, 1)
NAMED_COLOR(white_color, 1, 1, 1, 1)
NAMED_COLOR(clear_color, 0, 0, 0, 0)
NAMED_COLOR(red_color, 1, 0, 0, 1)
NAMED_COLOR(green_color, 0, 1, 0, 1)
NAMED_COLOR(blue_color, 0, 0, 1, 1)
NAMED_COLOR(cyan_color, 0, 1, 1, 1)
NAMED_COLOR(yellow_color, 1, 1, 0, 1)
NAMED_COLOR(magenta_color, 1, 0, 1, 1)
NAMED_COLOR(orange_color, 1, 0.5, 0, 1)
NAMED_COLOR(purple_color, 0.5, 0, 0.5, 1)
NAMED_COLOR(brown_color, 0.6, 0.4, 0.2, 1)
#undef NAMED_COLOR

BOOL get_rgba(id self, SEL, double* red, double* green, double* blue, double* alpha) {
    const Rgba& c = g_color_storage(self).rgba;
    // A caller may pass null for a component it does not want.
    if (red) *red = c.red;
    if (green) *green = c.green;
    if (blue) *blue = c.blue;
    if (alpha) *alpha = c.alpha;
    return YES;
}

// A grey level answers its red component, the platform's reading of a grey.
BOOL get_white(id self, SEL, double* white, double* alpha) {
    const Rgba& c = g_color_storage(self).rgba;
    // The outputs are written even when the answer is NO. Orange (1, 0.5, 0) stores 1 in white and
    // then answers NO because red and green differ.
    if (white) *white = c.red;
    if (alpha) *alpha = c.alpha;
    return c.red == c.green && c.green == c.blue;
}

id with_alpha(id self, SEL, double alpha) {
    // Works on a copy of the components, so the receiver keeps its own alpha.
    Rgba c = g_color_storage(self).rgba;
    c.alpha = alpha;
    return color_of_class(reinterpret_cast<id>(object_getClass(self)), c);
}

id cg_color(id self, SEL) { return cg_color_of(self); }

BOOL is_equal(id self, SEL, id other) {
    if (other == self) return YES;
    // The class check must come before the storage is read, since only a UIColor has this block. A
    // CGColor with the same components is therefore not equal.
    if (!is_kind(other, classes().color)) return NO;
    return g_color_storage(self).rgba == g_color_storage(other).rgba;
}

// Colours that are equal must hash alike, or sets and dictionaries would miss them, so the hash
// uses the components and not the address.
unsigned long hash(id self, SEL) {
    const Rgba& c = g_color_storage(self).rgba;
    std::size_t h = 0;
    // Multiplying by 31 between components makes their order count. Overflow simply wraps, as the
    // sum is unsigned.
    for (double v : {c.red, c.green, c.blue, c.alpha})
        h = h * 31 + std::hash<double>{}(v == 0 ? 0.0 : v);  // +0 and -0 are equal
    return h;
}

// An immutable object is its own copy.
id copy(id self, SEL) { return objc_retain(self); }

}  // namespace

void register_color() {
    Class cg = objc_allocateClassPair(classes().ns_object, "CGColor", 0);
    // The runtime accepts new ivars only between allocating and registering a class, so the
    // storage is added here.
    g_cg_color_storage.add_to(cg);
    objc_registerClassPair(cg);
    classes().cg_color = cg;

    Class cls = objc_allocateClassPair(classes().ns_object, "UIColor", 0);
    g_color_storage.add_to(cls);
    objc::add_class_method(cls, "colorWithRed:green:blue:alpha:"_sel, &color_with_rgba);
    objc::add_class_method(cls, "colorWithWhite:alpha:"_sel, &color_with_white);
    objc::add_class_method(cls, "colorWithCGColor:"_sel, &color_with_cg_color);
    objc::add_class_method(cls, "blackColor"_sel, &black_color);
    objc::add_class_method(cls, "darkGrayColor"_sel, &dark_gray_color);
    objc::add_class_method(cls, "grayColor"_sel, &gray_color);
    objc::add_class_method(cls, "lightGrayColor"_sel, &light_gray_color);
    objc::add_class_method(cls, "whiteColor"_sel, &white_color);
    objc::add_class_method(cls, "clearColor"_sel, &clear_color);
    objc::add_class_method(cls, "redColor"_sel, &red_color);
    objc::add_class_method(cls, "greenColor"_sel, &green_color);
    objc::add_class_method(cls, "blueColor"_sel, &blue_color);
    objc::add_class_method(cls, "cyanColor"_sel, &cyan_color);
    objc::add_class_method(cls, "yellowColor"_sel, &yellow_color);
    objc::add_class_method(cls, "magentaColor"_sel, &magenta_color);
    objc::add_class_method(cls, "orangeColor"_sel, &orange_color);
    objc::add_class_method(cls, "purpleColor"_sel, &purple_color);
    objc::add_class_method(cls, "brownColor"_sel, &brown_color);
    // The encoding spells out a BOOL result, self, the selector and four pointers to double.
    objc::add_method(cls, "getRed:green:blue:alpha:"_sel, &get_rgba, "B@:^d^d^d^d");
    objc::add_method(cls, "getWhite:alpha:"_sel, &get_white, "B@:^d^d");
    objc::add_method(cls, "colorWithAlphaComponent:"_sel, &with_alpha);
    objc::add_method(cls, "CGColor"_sel, &cg_color);
    objc::add_method(cls, "isEqual:"_sel, &is_equal);
    objc::add_method(cls, "hash"_sel, &hash);
    objc::add_method(cls, "copy"_sel, &copy);
    objc_registerClassPair(cls);
    classes().color = cls;
}

}  // namespace uikit_impl
