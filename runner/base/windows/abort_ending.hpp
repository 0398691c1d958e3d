// How abort() ends this process. The C runtime ends it with status 3, which a parent
// cannot tell from exit(3); a child whose parent must tell them apart ends with the
// system's status for a fatal application exit instead.
#pragma once

#include <windows.h>

namespace runner::windows {

// STATUS_FATAL_APP_EXIT: no exit() status a program passes in practice.
constexpr DWORD abort_exit_code = 0x40000015UL;

// From now on, an abort ends the process with abort_exit_code: abort() itself and the
// runner's ending of a held abort.
void end_aborts_distinctly();

// Where an abort ends the process: ends it with abort_exit_code once
// end_aborts_distinctly() was called, and returns otherwise.
void end_abort_distinctly_if_asked();

}  // namespace runner::windows
