#include "processes.h"

#include "application_objects.h"
#include "dispatch/dispatch.h"
#include "scene_objects.h"
#include "scene_table.h"
#include "springboard/device_readout.h"

namespace springboard_impl {

namespace {

void start_process(AppRecord& app) {
    Model& m = model();
    app.running = true;
    app.has_run = true;
    app.last_launch = ++m.launch_counter;
    app.process_state = adopt(make_process_state());
}

std::size_t index_of(const AppRecord& app) { return static_cast<std::size_t>(&app - model().apps.data()); }

}  // namespace

void start_at_boot(AppRecord& app) {
    start_process(app);
    create_scene(app.config.bundle_identifier, springboard::default_scene_identifier(app.config.bundle_identifier),
                 false);
}

bool launch(AppRecord& app, bool suspended) {
    Model& m = model();
    m.logs.launches.push({app.config.bundle_identifier, suspended, !app.running, now_ns()});
    if (app.running) {
        app.last_launch = ++m.launch_counter;
        return true;
    }
    start_process(app);
    // The record is found again by index when the scene is due: the app list does
    // not change after the boot, and the generation tells whether this run of the
    // process is still the one that asked.
    const std::size_t index = index_of(app);
    const std::uint64_t generation = app.generation;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<std::int64_t>(app.config.launch_delay_ns)),
                   dispatch_get_main_queue(), [index, generation, suspended] {
                       AppRecord& due = model().apps[index];
                       if (!due.running || due.generation != generation) return;
                       AutoreleasePool pool;
                       create_scene(due.config.bundle_identifier,
                                    springboard::default_scene_identifier(due.config.bundle_identifier), !suspended,
                                    FirstLayers::later);
                   });
    return true;
}

bool terminate(AppRecord& app) {
    if (!app.running) return false;
    app.running = false;
    ++app.generation;
    mark_process_ended(app.process_state);
    app.process_state = nullptr;
    // A copy: removing changes the list.
    const std::vector<Ref<>> scenes = model().scenes;
    for (const Ref<>& scene : scenes)
        if (scene_state(scene).bundle_identifier == app.config.bundle_identifier) remove_scene(scene);
    return true;
}

}  // namespace springboard_impl
