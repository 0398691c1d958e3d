/*
 * An unset path skips its step; the start touches the shard status file before the premature-exit
 * marker.
 */
#include <runner/entry/engine_files.hpp>

#include <runner/base/marker_file.hpp>

namespace runner {

IoStatus mark_engine_start(const EngineFiles& files) {
    if (files.shard_status)
        RUNNER_TRY(touch_file(*files.shard_status));
    if (files.premature_exit)
        RUNNER_TRY(touch_file(*files.premature_exit));
    return {};
}

// With no premature-exit path set, this returns success without touching the filesystem.
IoStatus mark_engine_normal_end(const EngineFiles& files) {
    if (files.premature_exit)
        RUNNER_TRY(remove_file(*files.premature_exit));
    return {};
}

}  // namespace runner
