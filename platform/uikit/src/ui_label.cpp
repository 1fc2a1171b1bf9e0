// UILabel: a view showing one text; it takes no touches by default.

#include "UIKit/UILabel.h"

#include "color_state.h"
#include "font_state.h"
#include "foundation_bridge.h"
#include "label_state.h"
#include "view_state.h"

namespace uikit_impl {

// Registers UILabel as a view subclass that stores a text, its colour and font, an alignment and a
// number of lines. Initialising with a frame fills in the default colour and font, and the setters
// put the same defaults back when given nil, so a label set up this way has both. The methods here
// only store and return values; they draw nothing.
objc::IvarBlock<LabelState> g_label_storage;

namespace {

id init_with_frame(id self, SEL, CGRect frame) {
    self = objc::send_super<id>(classes().label, self, "initWithFrame:"_sel, frame);
    if (!self) return nil;
    // Must follow the superclass's initialiser, which sets up the view this flag belongs to.
    view_state(self).user_interaction_enabled = false;
    LabelState& state = label_state(self);
    state.text_color = make_color(uikit_control::Rgba{0, 0, 0, 1});
    // The default is 17 points at weight 0. The font setter repeats these numbers for nil, so
    // change both together.
    state.font = make_font(17, 0);
    return self;
}

id text(id self, SEL) { return label_state(self).text; }
// Copying keeps the label's text fixed if the caller later changes a mutable string. The copy is
// already owned, so it is adopted without another retain.
void set_text(id self, SEL, id value) { label_state(self).text = adopt(copy_object(value)); }

id text_color(id self, SEL) { return label_state(self).text_color; }
// Nil restores the default, as on the platform.
void set_text_color(id self, SEL, id color) {
    label_state(self).text_color = color ? color : make_color(uikit_control::Rgba{0, 0, 0, 1});
}

id font(id self, SEL) { return label_state(self).font; }
// Nil brings back the default font, so the getter still has one to return.
void set_font(id self, SEL, id value) { label_state(self).font = value ? value : make_font(17, 0); }

long text_alignment(id self, SEL) { return label_state(self).alignment; }
void set_text_alignment(id self, SEL, long value) { label_state(self).alignment = value; }

long number_of_lines(id self, SEL) { return label_state(self).number_of_lines; }
// Stored as given, with no range check, so a reader must cope with zero or a negative number.
void set_number_of_lines(id self, SEL, long value) { label_state(self).number_of_lines = value; }

}  // namespace

void register_label() {
    // The view class must be registered first: given a nil superclass, the runtime would make a
    // root class instead.
    Class cls = objc_allocateClassPair(classes().view, "UILabel", 0);
    g_label_storage.add_to(cls);
    objc::add_method(cls, "initWithFrame:"_sel, &init_with_frame);
    objc::add_method(cls, "text"_sel, &text);
    objc::add_method(cls, "setText:"_sel, &set_text);
    objc::add_method(cls, "textColor"_sel, &text_color);
    objc::add_method(cls, "setTextColor:"_sel, &set_text_color);
    objc::add_method(cls, "font"_sel, &font);
    objc::add_method(cls, "setFont:"_sel, &set_font);
    objc::add_method(cls, "textAlignment"_sel, &text_alignment);
    objc::add_method(cls, "setTextAlignment:"_sel, &set_text_alignment);
    objc::add_method(cls, "numberOfLines"_sel, &number_of_lines);
    objc::add_method(cls, "setNumberOfLines:"_sel, &set_number_of_lines);
    objc_registerClassPair(cls);
    classes().label = cls;
}

}  // namespace uikit_impl
