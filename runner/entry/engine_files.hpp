// The marker files through which a test engine follows the process: the shard
// acknowledgement and the premature-exit marker.
#pragma once

#include <runner/base/io_error.hpp>
#include <runner/core/run_options.hpp>

namespace runner {

// Before anything of a run or listing is written: touches the shard status file, so
// that the engine knows the shard was honoured, and creates the premature-exit marker,
// so that an exit from inside a case leaves it behind.
IoStatus mark_engine_start(const EngineFiles& files);

// Once the run or listing has reached its end and its status is known: removes the
// premature-exit marker.
IoStatus mark_engine_normal_end(const EngineFiles& files);

}  // namespace runner
