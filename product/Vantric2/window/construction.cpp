// Building a window: init makes the chrome from the theme values; the content
// initialiser attaches the hosted content and gives the window its first size.

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "objc/message.h"
#include "window/size_floor.h"
#include "window/theme.h"
#include "window/window_view.h"

using namespace objc;
using namespace objc::literals;

namespace window {

namespace {

// Flexible width and bottom margin pin the bar to the top at a fixed height: a window going from
// 100 to 300 points wide widens the bar by the same 200.
constexpr UIViewAutoresizing title_bar_mask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin;
// Extra width is shared between the label and both its side margins, so the label keeps its
// relative place in the bar instead of growing over the buttons.
constexpr UIViewAutoresizing title_label_mask = UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
                                                UIViewAutoresizingFlexibleRightMargin |
                                                UIViewAutoresizingFlexibleBottomMargin;

// A window starts as a 100-point square whose title bar is 100 points wide: the
// bar the theme's frames are laid out on.
constexpr CGRect initial_frame = {{0, 100}, {100, 100}};
// Must equal the width in initial_frame. Autoresizing works from the change in the superview's
// size, so any difference at the start would remain as a gap or an overhang at every later size.
constexpr double initial_bar_width = 100;
constexpr double window_corner_radius = 5.0;
// The heaviest weight there is (weights run from -1.0 to 1.0).
constexpr UIFontWeight title_font_weight = 1.0;

// alloc and init hand over a reference that adopt takes as its own; retaining it again would leak
// the object.
Ref<> make(const char* class_name, SEL initialiser) {
    return adopt(send<id>(send<id>(objc_getClass(class_name), "alloc"_sel), initialiser));
}

Ref<> make_view(const char* class_name, CGRect frame) {
    return adopt(send<id>(send<id>(objc_getClass(class_name), "alloc"_sel), "initWithFrame:"_sel, frame));
}

// The name must be that of a UIColor class method without arguments, since it is sent as a
// selector as it stands.
id color(const char* name) { return send<id>(objc_getClass("UIColor"), sel_registerName(name)); }

void set_layer_radius(id view, double radius) { send(send<id>(view, "layer"_sel), "setCornerRadius:"_sel, radius); }

// A plain button (no title, no image) dressed from a theme element.
Ref<> themed_button(const ThemedElement& element) {
    // buttonWithType: returns an object the caller does not own, so this reference is taken by
    // plain assignment and not by adopt.
    Ref<> button = send<id>(objc_getClass("UIButton"), "buttonWithType:"_sel, UIButtonTypeCustom);
    send(button, "setFrame:"_sel, element.frame);
    send(button, "setBackgroundColor:"_sel, element.color);
    set_layer_radius(button, element.corner_radius);
    send(button, "setAutoresizingMask:"_sel, element.anchor_mask);
    return button;
}

// The view keeps the recogniser, while the recogniser does not retain its target, so the window is
// not held by its own gestures.
void add_recognizer(id view, const char* class_name, id target, SEL action, unsigned long taps = 1) {
    Ref<> recognizer = adopt(send<id>(send<id>(objc_getClass(class_name), "alloc"_sel), "initWithTarget:action:"_sel,
                                      target, action));
    // Sent only for a count other than the default of one, because pan recognisers come through
    // here too and have no such setter.
    if (taps != 1) send(recognizer, "setNumberOfTapsRequired:"_sel, taps);
    send(view, "addGestureRecognizer:"_sel, recognizer);
}

// item.attribute = window.attribute + constant.
id edge_constraint(id item, NSLayoutAttribute attribute, id window, double constant) {
    constexpr CGFloat multiplier = 1.0;
    return send<id>(objc_getClass("NSLayoutConstraint"),
                    "constraintWithItem:attribute:relatedBy:toItem:attribute:multiplier:constant:"_sel, item, attribute,
                    NSLayoutRelationEqual, window, attribute, multiplier, constant);
}

// Fills the record and leaves the views unattached; init puts them into the window afterwards.
void build_title_bar(id self, WindowRecord& r, const ThemeValues& t) {
    r.titleBar = make_view("UIView", CGRectMake(0, 0, initial_bar_width, t.title_bar_height()));
    send(r.titleBar, "setBackgroundColor:"_sel, t.title_bar.color);
    send(r.titleBar, "setAutoresizingMask:"_sel, title_bar_mask);

    r.titleLabel = make_view("UILabel", t.title_label.frame);
    send(r.titleLabel, "setTextColor:"_sel, t.title_label.color);
    send(r.titleLabel, "setFont:"_sel,
         send<id>(objc_getClass("UIFont"), "systemFontOfSize:weight:"_sel, t.title_label.font_size, title_font_weight));
    send(r.titleLabel, "setText:"_sel, ns::string(""));
    send(r.titleLabel, "setAutoresizingMask:"_sel, title_label_mask);

    r.closeButton = themed_button(t.close_button);
    // A control does not retain its targets, so the buttons kept in the window's record do not
    // keep the window alive.
    send(r.closeButton, "addTarget:action:forControlEvents:"_sel, self, "closeButtonAction:"_sel, UIControlEventTouchUpInside);
    r.minButton = themed_button(t.min_button);
    send(r.minButton, "addTarget:action:forControlEvents:"_sel, self, "minButtonAction:"_sel, UIControlEventTouchUpInside);
    r.maxButton = themed_button(t.max_button);
    send(r.maxButton, "addTarget:action:forControlEvents:"_sel, self, "maxButtonAction:"_sel, UIControlEventTouchUpInside);

    // Filled with no border: the look of the aspect lock "on", matching isAspectLock.
    r.sizeChanger = themed_button(t.stretch_button);
    id handle_layer = send<id>(r.sizeChanger, "layer"_sel);
    send(handle_layer, "setBorderWidth:"_sel, 0.0);
    // With the colour already in place, showing the border later takes only a change of width.
    send(handle_layer, "setBorderColor:"_sel, send<id>(t.stretch_button.color, "CGColor"_sel));
}

id init(id self, SEL) {
    self = send_super<id>(window_view_class(), self, "init"_sel);
    if (!self) return nil;
    WindowRecord& r = record(self);
    const ThemeValues& t = theme();

    // Set before the title bar is attached, so that the first real resize is measured from the
    // 100-point width the bar was made for.
    send(self, "setFrame:"_sel, initial_frame);
    id layer = send<id>(self, "layer"_sel);
    send(layer, "setCornerRadius:"_sel, window_corner_radius);
    // A layer's border width starts at 0, so the grey stays unseen until a minimise or restore
    // sets the width to 1.
    send(layer, "setBorderColor:"_sel, send<id>(color("grayColor"), "CGColor"_sel));
    send(self, "setClipsToBounds:"_sel, YES);

    r.isAspectLock = true;
    // The minimise button toggles on this flag, so its first press minimises.
    r.isOpen = true;
    r.oldRequester = ns::string("");

    build_title_bar(self, r, t);

    r.mainView = make("UIView", "init"_sel);
    send(r.mainView, "setBackgroundColor:"_sel, color("darkGrayColor"));
    // Otherwise UIKit would also turn the view's autoresizing mask into constraints, which would
    // conflict with the four edges set below.
    send(r.mainView, "setTranslatesAutoresizingMaskIntoConstraints:"_sel, NO);
    send(r.mainView, "setClipsToBounds:"_sel, YES);

    add_recognizer(r.titleBar, "UIPanGestureRecognizer", self, "titleBarPanAction:"_sel);
    add_recognizer(r.titleBar, "UITapGestureRecognizer", self, "titleBarTapAction:"_sel);
    add_recognizer(r.sizeChanger, "UIPanGestureRecognizer", self, "sizeChangePan:"_sel);
    add_recognizer(r.sizeChanger, "UITapGestureRecognizer", self, "sizeChangeDoubleTap:"_sel, 2);

    // Only built here and added after addSubview:, because UIKit raises an exception for a
    // constraint on a view outside the receiver's tree. The top constant starts the content right
    // under the title bar.
    Ref<> constraints[] = {
        edge_constraint(r.mainView, NSLayoutAttributeTop, self, t.title_bar_height()),
        edge_constraint(r.mainView, NSLayoutAttributeLeft, self, 0),
        edge_constraint(r.mainView, NSLayoutAttributeRight, self, 0),
        edge_constraint(r.mainView, NSLayoutAttributeBottom, self, 0),
    };

    // Later subviews lie above earlier ones, so the label ends up over the minimise button. Both
    // fill the tab of a minimised window: the title stays readable there, and since a label takes
    // no touches by default, a press reaches the button and restores the window.
    for (id subview : {r.sizeChanger.get(), r.closeButton.get(), r.maxButton.get(), r.minButton.get(), r.titleLabel.get()})
        send(r.titleBar, "addSubview:"_sel, subview);
    send(self, "addSubview:"_sel, r.mainView);
    // Added after the main view, so the bar is drawn above the content wherever they overlap.
    send(self, "addSubview:"_sel, r.titleBar);
    for (const Ref<>& constraint : constraints) send(self, "addConstraint:"_sel, constraint);
    return self;
}

id init_with_content(id self, SEL, id content_view, id bundle_identifier, id scene) {
    // Sent as an ordinary message, so a replaced init runs here as well.
    self = send<id>(self, "init"_sel);
    if (!self) return nil;
    WindowRecord& r = record(self);
    r.bundleIdentifier = bundle_identifier;
    r.contentView = content_view;
    r.scene = scene;
    send(r.mainView, "addSubview:"_sel, content_view);

    // The record has to be filled by now: neither this message nor the next is given the scene, so
    // self must already know it.
    CGRect scene_frame = send<CGRect>(self, "contentViewFrame"_sel);
    UIInterfaceOrientation orientation = send<UIInterfaceOrientation>(self, "contentViewOrientation"_sel);
    double w = scene_frame.size.width, h = scene_frame.size.height;
    double bar = theme().title_bar_height();
    // Half the scene's size (its sides exchanged unless the app is in portrait) plus
    // the title bar, at the origin init gave the window, and never below the floor a
    // stretch keeps: narrower, the buttons would lie over one another.
    CGSize size = orientation == UIInterfaceOrientationPortrait ? CGSizeMake(w * 0.5, h * 0.5 + bar)
                                                                : CGSizeMake(h * 0.5, w * 0.5 + bar);
    // For a 375 × 812 scene and a bar of, say, 20 points, portrait gives 187.5 × 426 and any other
    // orientation 406 × 207.5, before the floor is applied. This resize also widens the title bar
    // through its mask.
    send(self, "setFrame:"_sel, CGRect{initial_frame.origin, floored_size(size, bar)});
    return self;
}

}  // namespace

// The class passed must be the one window_view_class() returns, because init starts its super call
// from there.
void add_construction_methods(Class cls) {
    add_method(cls, "init"_sel, &init);
    add_method(cls, "initWithContentView:identifier:scene:"_sel, &init_with_content);
}

}  // namespace window
