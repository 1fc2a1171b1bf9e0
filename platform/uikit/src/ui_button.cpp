// UIButton: a control made by type, with titles per state.

#include "UIKit/UIButton.h"

#include "control_state.h"
#include "foundation_bridge.h"

namespace uikit_impl {

// Registers UIButton as a control subclass that keeps a type and a map from state bits to titles.
// The current title is looked up with the control's present state bits, so a state change alone
// can change the answer.
objc::IvarBlock<ButtonState> g_button_storage;

namespace {

id button_with_type(id cls, SEL, long type) {
    id button = objc::send<id>(objc::send<id>(cls, "alloc"_sel), "initWithFrame:"_sel, CGRectZero);
    if (button) g_button_storage(button).type = type;
    return objc_autorelease(button);
}

long button_type(id self, SEL) { return g_button_storage(self).type; }

void set_title(id self, SEL, id title, unsigned long state) {
    auto& titles = g_button_storage(self).titles;
    // Removing the entry, rather than storing nil, lets a later lookup for this state reach the
    // normal title.
    if (!title) titles.erase(state);
    else titles[state] = adopt(copy_object(title));
}

// Falls back to the normal state's title.
id title_for_state(id self, SEL, unsigned long state) {
    const auto& titles = g_button_storage(self).titles;
    auto it = titles.find(state);
    // The key is the whole bit set: a selected and highlighted button skips a title set for
    // selected alone.
    if (it == titles.end()) it = titles.find(UIControlStateNormal);
    return it == titles.end() ? nil : it->second.get();
}

id current_title(id self, SEL) { return objc::send<id>(self, "titleForState:"_sel, control_state_bits(self)); }

}  // namespace

void register_button() {
    Class cls = objc_allocateClassPair(classes().control, "UIButton", 0);
    g_button_storage.add_to(cls);
    objc::add_class_method(cls, "buttonWithType:"_sel, &button_with_type);
    objc::add_method(cls, "buttonType"_sel, &button_type);
    objc::add_method(cls, "setTitle:forState:"_sel, &set_title);
    objc::add_method(cls, "titleForState:"_sel, &title_for_state);
    objc::add_method(cls, "currentTitle"_sel, &current_title);
    objc_registerClassPair(cls);
    classes().button = cls;
}

}  // namespace uikit_impl
