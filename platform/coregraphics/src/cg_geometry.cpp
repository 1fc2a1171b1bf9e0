/*
 * Answers questions about rectangles and combines them by turning each into its minimum and
 * maximum edges, working on the edges, and turning the result back into an origin and a size.
 * CGRectStandardize comes first on most paths, so that negative sizes need no special cases later.
 * Null rectangles are sorted out before edge arithmetic, because their infinite origins would
 * spread into the result. The functions take and return values, and the only shared data is
 * constant.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "CoreGraphics/CGGeometry.h"

namespace {

constexpr CGFloat infinity = std::numeric_limits<CGFloat>::infinity();

// Minimum and maximum edges of a standardised, non-null rectangle.
struct Edges {
    CGFloat min_x, min_y, max_x, max_y;
};

// Callers rule out null first; a null rectangle would yield infinite edges.
Edges edges_of(CGRect rect) {
    CGRect r = CGRectStandardize(rect);
    return Edges{r.origin.x, r.origin.y, r.origin.x + r.size.width, r.origin.y + r.size.height};
}

// Expects each maximum to be at least its minimum, as otherwise the size turns negative and the
// result is not standardised.
CGRect rect_from(Edges e) { return CGRectMake(e.min_x, e.min_y, e.max_x - e.min_x, e.max_y - e.min_y); }

}  // namespace

const CGPoint CGPointZero{0, 0};
const CGSize CGSizeZero{0, 0};
const CGRect CGRectZero{{0, 0}, {0, 0}};
// The infinite origin is what marks null. The zero size lets the width and height read 0 while the
// edges and centre read infinity.
const CGRect CGRectNull{{infinity, infinity}, {0, 0}};

CGRect CGRectStandardize(CGRect rect) {
    if (CGRectIsNull(rect)) return CGRectNull;
    if (rect.size.width < 0) {
        // The origin moves while the width is still negative; swapping the two steps would move it
        // the wrong way. An x of 5 with width -3 becomes x = 2 with width 3.
        rect.origin.x += rect.size.width;
        rect.size.width = -rect.size.width;
    }
    if (rect.size.height < 0) {
        rect.origin.y += rect.size.height;
        rect.size.height = -rect.size.height;
    }
    return rect;
}

// One infinite coordinate of either sign is enough, and the size is not looked at.
bool CGRectIsNull(CGRect rect) { return std::isinf(rect.origin.x) || std::isinf(rect.origin.y); }

bool CGRectIsEmpty(CGRect rect) {
    // Written so that a size that is not a number counts as empty.
    return CGRectIsNull(rect) || !(std::fabs(rect.size.width) > 0 && std::fabs(rect.size.height) > 0);
}

CGFloat CGRectGetMinX(CGRect rect) { return CGRectStandardize(rect).origin.x; }
CGFloat CGRectGetMinY(CGRect rect) { return CGRectStandardize(rect).origin.y; }
// The absolute value equals the standardised width, so the origin is not needed.
CGFloat CGRectGetWidth(CGRect rect) { return std::fabs(rect.size.width); }
CGFloat CGRectGetHeight(CGRect rect) { return std::fabs(rect.size.height); }
CGFloat CGRectGetMaxX(CGRect rect) { return CGRectGetMinX(rect) + CGRectGetWidth(rect); }
CGFloat CGRectGetMaxY(CGRect rect) { return CGRectGetMinY(rect) + CGRectGetHeight(rect); }
CGFloat CGRectGetMidX(CGRect rect) { return CGRectGetMinX(rect) + CGRectGetWidth(rect) / 2; }
CGFloat CGRectGetMidY(CGRect rect) { return CGRectGetMinY(rect) + CGRectGetHeight(rect) / 2; }

bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }
bool CGSizeEqualToSize(CGSize a, CGSize b) { return a.width == b.width && a.height == b.height; }

bool CGRectEqualToRect(CGRect a, CGRect b) {
    // Null rectangles may hold different origins and sizes and still count as equal, so their
    // fields are not compared.
    if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectIsNull(a) && CGRectIsNull(b);
    CGRect sa = CGRectStandardize(a);
    CGRect sb = CGRectStandardize(b);
    return CGPointEqualToPoint(sa.origin, sb.origin) && CGSizeEqualToSize(sa.size, sb.size);
}

bool CGRectContainsPoint(CGRect rect, CGPoint point) {
    if (CGRectIsNull(rect)) return false;
    Edges e = edges_of(rect);
    // With zero width min_x equals max_x and no x passes both tests, so an empty rectangle needs
    // no check of its own.
    return point.x >= e.min_x && point.x < e.max_x && point.y >= e.min_y && point.y < e.max_y;
}

bool CGRectContainsRect(CGRect outer, CGRect inner) {
    if (CGRectIsNull(outer) || CGRectIsNull(inner)) return false;
    Edges o = edges_of(outer);
    Edges i = edges_of(inner);
    return i.min_x >= o.min_x && i.max_x <= o.max_x && i.min_y >= o.min_y && i.max_y <= o.max_y;
}

// Rectangles spanning 0 to 10 and 10 to 20 intersect in a strip of width 0, which is empty, so
// touching gives false.
bool CGRectIntersectsRect(CGRect a, CGRect b) { return !CGRectIsEmpty(CGRectIntersection(a, b)); }

CGRect CGRectIntersection(CGRect a, CGRect b) {
    if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
    Edges ea = edges_of(a);
    Edges eb = edges_of(b);
    // The later start and the earlier end on each axis: 0 to 10 with 5 to 20 gives 5 to 10. With
    // 12 to 20 the start 12 passes the end 10, which means the two are apart.
    Edges common{std::max(ea.min_x, eb.min_x), std::max(ea.min_y, eb.min_y), std::min(ea.max_x, eb.max_x),
                 std::min(ea.max_y, eb.max_y)};
    // Written so that edges that are not numbers give null too.
    if (!(common.min_x <= common.max_x && common.min_y <= common.max_y)) return CGRectNull;
    return rect_from(common);
}

CGRect CGRectUnion(CGRect a, CGRect b) {
    // A null rectangle must leave before the edges are compared, or its infinite origin would
    // stretch the union without bound.
    if (CGRectIsNull(a)) return CGRectStandardize(b);
    if (CGRectIsNull(b)) return CGRectStandardize(a);
    Edges ea = edges_of(a);
    Edges eb = edges_of(b);
    // Empty rectangles take part: a zero-sized one at (20, 20) joined with (0, 0, 10, 10) gives
    // (0, 0, 20, 20).
    return rect_from(Edges{std::min(ea.min_x, eb.min_x), std::min(ea.min_y, eb.min_y), std::max(ea.max_x, eb.max_x),
                           std::max(ea.max_y, eb.max_y)});
}

CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(rect)) return CGRectNull;
    CGRect r = CGRectStandardize(rect);
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(rect)) return CGRectNull;
    CGRect r = CGRectStandardize(rect);
    CGRect inset = CGRectMake(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
    // Tested on the raw result, because standardising would flip an over-shrunk rectangle into a
    // valid one. From width 10, dx = 5 leaves an allowed width of 0 and dx = 6 leaves -2, which
    // gives null.
    if (inset.size.width < 0 || inset.size.height < 0) return CGRectNull;
    return inset;
}

CGRect CGRectIntegral(CGRect rect) {
    if (CGRectIsNull(rect)) return CGRectNull;
    Edges e = edges_of(rect);
    // Rounding edges rather than origin and size keeps the whole area covered: 0.5 to 2.2 becomes
    // 0 to 3, and a minimum of -0.5 becomes -1.
    return rect_from(Edges{std::floor(e.min_x), std::floor(e.min_y), std::ceil(e.max_x), std::ceil(e.max_y)});
}
