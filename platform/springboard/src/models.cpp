/*
 * Answers device facts from fixed tables and derives from the screen size the frame and
 * orientation a scene gets by default.
 */
#include "springboard/models.h"

#include <algorithm>

#include "UIKit/UIKit.h"
#include "version_table.h"

namespace springboard {

std::vector<VersionDifference> version_differences() {
    std::vector<VersionDifference> rows;
    for (const springboard_impl::VersionRow& row : springboard_impl::version_table) rows.push_back({row.since, row.before, row.from});
    return rows;
}

const std::vector<IdiomTraits>& idiom_traits() {
    static const std::vector<IdiomTraits> rows = {
        // idiom                    name     default screen          icons switcher bar  dock spans  upside landscape
        {UIUserInterfaceIdiomPhone, "phone", CGSizeMake(390, 844),   4,    2,       44,  true,       false, false},
        {UIUserInterfaceIdiomPad,   "pad",   CGSizeMake(820, 1180),  6,    3,       24,  false,      true,  true},
    };
    return rows;
}

const IdiomTraits& traits_of(long idiom) {
    for (const IdiomTraits& row : idiom_traits())
        if (row.idiom == idiom) return row;
    // An idiom without a row gets the first one, so the phone row must stay first and the table
    // non-empty.
    return idiom_traits().front();
}

CGRect default_scene_frame(CGSize screen) {
    // The frame is upright however the screen is turned: 1180 by 820 gives 820 wide, 1180 high.
    return CGRectMake(0, 0, std::min(screen.width, screen.height), std::max(screen.width, screen.height));
}

long default_interface_orientation(long idiom, CGSize screen) {
    // Both conditions must hold: a pad at 1180 by 820 starts landscape, while a square screen or
    // any phone starts portrait.
    const bool landscape = traits_of(idiom).landscape_screen_starts_apps_landscape && screen.width > screen.height;
    return landscape ? UIInterfaceOrientationLandscapeRight : UIInterfaceOrientationPortrait;
}

}  // namespace springboard
