// Animation records: per object and property, the from- and to-values and the
// timing of the block that changed it; per block, its completion.

#include "animator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "UIKit/UIView.h"
#include "dispatch/dispatch_control.h"
#include "uikit_private.h"

namespace uikit_impl::animator {

namespace {

// Shared by the records of one animation block and by the queued lambdas that complete it, so it
// lives until the last of them lets go.
struct Group {
    Block<void(BOOL)> completion;
    // UIViewAnimationOptionAllowUserInteraction: the animated views take touches.
    bool allows_interaction = false;
    // Counts up only, so zero after the block has run means it changed nothing that is recorded.
    // `live_records` also counts down as records are taken over, stopped or expire.
    std::size_t records_made = 0;
    std::size_t live_records = 0;
    // Once set it stays set: one stopped animation makes the whole block's completion report NO,
    // even if its other animations run to their end.
    bool cancelled = false;
    bool completed = false;
};

struct Record {
    Value from;
    Value to;
    dispatch_time_t begin;
    std::uint64_t duration;
    std::shared_ptr<Group> group;
};

// One entry per running block, innermost last. `record` looks only at the last entry.
struct Context {
    std::shared_ptr<Group> group;  // null: recording is off
    dispatch_time_t begin;
    std::uint64_t duration;
};

using Key = std::pair<id, Property>;

struct Animator {
    std::vector<Context> contexts;
    // Ordered by object first and property second, so one object's records lie side by side and a
    // `lower_bound` with the lowest property finds the first of them. There is at most one record
    // per object and property.
    std::map<Key, Record> records;
};

Animator& animator() {
    // Deliberately not freed, so code that still runs during process exit finds it intact.
    static Animator* instance = new Animator;
    return *instance;
}

std::uint64_t nanoseconds(double seconds) {
    // The negated test also catches NaN, which compares false with everything. Negative, NaN and
    // infinite times become 0; 0.25 becomes 250000000.
    if (!(seconds > 0) || !std::isfinite(seconds)) return 0;
    return static_cast<std::uint64_t>(std::llround(seconds * 1e9));
}

double lerp(double a, double b, double f) { return a + (b - a) * f; }

// Transforms blend as scale, shear, rotation (the shorter way round) and translation,
// so a quarter turn stays a rotation on its way instead of shrinking.
struct Decomposed {
    double sx, sy, shear, angle, tx, ty;
};

// Splits off the rotation of the first column (a, b), then reads shear and y scale in the
// unrotated axes. A quarter turn (0, 1, -1, 0) gives sx 1, angle π/2, shear 0, sy 1. A mirrored
// transform comes out with a negative sy.
Decomposed decompose(const CGAffineTransform& t) {
    Decomposed d{};
    d.sx = std::hypot(t.a, t.b);
    d.angle = d.sx == 0 ? 0 : std::atan2(t.b, t.a);
    const double cosine = std::cos(d.angle), sine = std::sin(d.angle);
    d.shear = t.c * cosine + t.d * sine;
    d.sy = -t.c * sine + t.d * cosine;
    d.tx = t.tx;
    d.ty = t.ty;
    return d;
}

CGAffineTransform compose(const Decomposed& d) {
    const double cosine = std::cos(d.angle), sine = std::sin(d.angle);
    return CGAffineTransformMake(d.sx * cosine, d.sx * sine, d.shear * cosine - d.sy * sine,
                                 d.shear * sine + d.sy * cosine, d.tx, d.ty);
}

CGAffineTransform blend(const CGAffineTransform& from, const CGAffineTransform& to, double f) {
    const Decomposed a = decompose(from), b = decompose(to);
    // Two `atan2` angles can differ by up to 2π, so the difference is brought into (-π, π]. From
    // 170° to -170° the raw -340° becomes +20°.
    double turn = b.angle - a.angle;
    while (turn > M_PI) turn -= 2 * M_PI;
    while (turn <= -M_PI) turn += 2 * M_PI;
    return compose(Decomposed{lerp(a.sx, b.sx, f), lerp(a.sy, b.sy, f), lerp(a.shear, b.shear, f),
                              a.angle + turn * f, lerp(a.tx, b.tx, f), lerp(a.ty, b.ty, f)});
}

ColorValue blend(const ColorValue& from, const ColorValue& to, double f) {
    if (!from && !to) return std::nullopt;
    // No colour blends as the other end's colour made transparent.
    uikit_control::Rgba a = from ? *from : uikit_control::Rgba{to->red, to->green, to->blue, 0};
    // At least one end has a colour here, so reading the other end is valid. From no colour to
    // opaque red, halfway gives red at alpha 0.5.
    uikit_control::Rgba b = to ? *to : uikit_control::Rgba{from->red, from->green, from->blue, 0};
    return uikit_control::Rgba{lerp(a.red, b.red, f), lerp(a.green, b.green, f), lerp(a.blue, b.blue, f),
                               lerp(a.alpha, b.alpha, f)};
}

Value blend(const Value& from, const Value& to, double f) {
    // Values of different kinds cannot be mixed, so they switch at the end. Past this check
    // `std::get` below cannot throw.
    if (from.index() != to.index()) return f < 1 ? from : to;
    return std::visit(
        [&](const auto& a) -> Value {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, double>) {
                return lerp(a, b, f);
            } else if constexpr (std::is_same_v<T, CGPoint>) {
                return CGPointMake(lerp(a.x, b.x, f), lerp(a.y, b.y, f));
            } else if constexpr (std::is_same_v<T, CGRect>) {
                return CGRectMake(lerp(a.origin.x, b.origin.x, f), lerp(a.origin.y, b.origin.y, f),
                                  lerp(a.size.width, b.size.width, f), lerp(a.size.height, b.size.height, f));
            } else if constexpr (std::is_same_v<T, CGAffineTransform>) {
                return blend(a, b, f);
            } else {
                return blend(a, b, f);
            }
        },
        from);
}

Value sample(const Record& record, dispatch_time_t time) {
    // Shows the from-value during a delay, and keeps the unsigned subtraction below from wrapping.
    // With begin 1000, duration 400 and time 1100, the fraction is 0.25.
    if (time <= record.begin) return record.from;
    if (record.duration == 0 || time >= record.begin + record.duration) return record.to;
    const double f = double(time - record.begin) / double(record.duration);
    return blend(record.from, record.to, f);
}

void finish(const std::shared_ptr<Group>& group, bool finished) {
    // Both a timer and a queued early finish may arrive for one group; the first wins. The flag is
    // set before the completion runs, so that holds even if the completion leads back here.
    if (group->completed) return;
    group->completed = true;
    // What the completion captured goes when it has run, not when the last timer of
    // the group fires.
    Block<void(BOOL)> completion = std::move(group->completion);
    group->completion = nullptr;
    if (completion) completion(finished);
}

void finish_later(const std::shared_ptr<Group>& group) {
    // `cancelled` is read when the queued block runs, so a stop that happens in between still
    // turns the answer into NO.
    dispatch_async(dispatch_get_main_queue(), [group] { finish(group, !group->cancelled); });
}

// Takes a record away; a group left with no running record because its animations
// were stopped completes at the next turn.
void drop(std::map<Key, Record>::iterator it, bool cancelled) {
    // Holds the group across the erase, which may release the last other reference to it.
    std::shared_ptr<Group> group = it->second.group;
    animator().records.erase(it);
    --group->live_records;
    if (cancelled) {
        group->cancelled = true;
        if (group->live_records == 0 && !group->completed) finish_later(group);
    }
}

void drop_all_of(id object) {
    auto& records = animator().records;
    // `it++` moves on before `drop` erases the element; a map erase leaves other iterators valid.
    // Completions are only queued, so none can change the map during this walk.
    for (auto it = records.lower_bound(Key{object, Property{}}); it != records.end() && it->first.first == object;)
        drop(it++, true);
}

}  // namespace

void animate(double duration, double delay, unsigned long options, const Block<void()>& animations,
             const Block<void(BOOL)>& completion) {
    if (options & (UIViewAnimationOptionRepeat | UIViewAnimationOptionAutoreverse))
        platform::fatal(
            "UIKit",
            "+[UIView animateWithDuration:…] with the repeat or autoreverse option, which the stand-in does not model");
    Animator& a = animator();
    auto group = std::make_shared<Group>();
    group->completion = completion;
    group->allows_interaction = (options & UIViewAnimationOptionAllowUserInteraction) != 0;
    Context context{group, 0, 0};
    // Takes the outer block's absolute start and length, ignoring its own delay and duration: a
    // 0.2 s block inside a 1 s block ends with the outer one.
    if (!a.contexts.empty() && a.contexts.back().group) {
        context.begin = a.contexts.back().begin;
        context.duration = a.contexts.back().duration;
    } else if (!a.contexts.empty()) {
        context.group = nullptr;  // inside performWithoutAnimation
    } else {
        context.begin = dispatch_control::now() + nanoseconds(delay);
        context.duration = nanoseconds(duration);
    }
    a.contexts.push_back(context);
    if (animations) animations();
    animator().contexts.pop_back();
    // Nothing is left to wait for in these cases, so the completion comes at the next turn without
    // waiting for any delay.
    if (!context.group || context.duration == 0 || group->records_made == 0) {
        finish_later(group);
        return;
    }
    dispatch_after(context.begin + context.duration, dispatch_get_main_queue(), [group] {
        // The records of this block end now; later blocks may have taken some over.
        auto& records = animator().records;
        // Records are keyed by object, not by group, so finding this group's means walking the
        // whole map.
        for (auto it = records.begin(); it != records.end();) {
            if (it->second.group == group) {
                it = records.erase(it);
                --group->live_records;
            } else {
                ++it;
            }
        }
        finish(group, !group->cancelled);
    });
}

void perform_without_animation(const Block<void()>& actions) {
    // The null group turns recording off, and an `animate` call nested in the actions inherits
    // that.
    animator().contexts.push_back(Context{nullptr, 0, 0});
    if (actions) actions();
    animator().contexts.pop_back();
}

void record(id object, Property property, const Value& before, const Value& after) {
    Animator& a = animator();
    if (a.contexts.empty()) return;
    const Context& context = a.contexts.back();
    if (!context.group || context.duration == 0) return;
    const dispatch_time_t now = dispatch_control::now();
    Value from = before;
    auto existing = a.records.find(Key{object, property});
    if (existing != a.records.end()) {
        // Taken over: the new animation starts where the old one shows the property now.
        from = sample(existing->second, now);
        // Must precede the `emplace`, which would leave an existing key untouched. Passing false
        // means the older block still completes at its own time and is not marked cancelled.
        drop(existing, false);
    }
    a.records.emplace(Key{object, property}, Record{from, after, context.begin, context.duration, context.group});
    ++context.group->records_made;
    ++context.group->live_records;
}

void cancel(id view, id layer) {
    drop_all_of(view);
    if (layer) drop_all_of(layer);
}

// Records are keyed by address, so any left behind could be taken for those of a later object
// allocated at the same place.
void forget(id object) { drop_all_of(object); }

// One blocking record is enough. Records still waiting out their delay count too, since they exist
// from the moment the property changed.
bool takes_no_touches(id object) {
    if (!object) return false;
    const auto& records = animator().records;
    for (auto it = records.lower_bound(Key{object, Property{}}); it != records.end() && it->first.first == object; ++it)
        if (!it->second.group->allows_interaction) return true;
    return false;
}

std::optional<Value> presentation(id object, Property property, dispatch_time_t time) {
    const auto& records = animator().records;
    auto it = records.find(Key{object, property});
    if (it == records.end()) return std::nullopt;
    return sample(it->second, time);
}

std::size_t running_count(dispatch_time_t time) {
    std::size_t count = 0;
    // Includes animations still in their delay, but not those past their end whose timer has yet
    // to remove them.
    for (const auto& [key, record] : animator().records)
        if (time < record.begin + record.duration) ++count;
    return count;
}

}  // namespace uikit_impl::animator
