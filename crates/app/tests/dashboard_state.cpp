/*
 * Gives each state's enumerator name as text for messages. A value with no enumerator gets a
 * marked invalid text.
 */
#include "dashboard_state.hpp"

namespace dashboard_layout_tests {

std::string debug_string(RefreshState state) {
    switch (state) {
        case RefreshState::Idle:
            return "Idle";
        case RefreshState::Refreshing:
            return "Refreshing";
        case RefreshState::Error:
            return "Error";
    }
    // Reached only for a value without an enumerator, such as RefreshState(3).
    return "<invalid RefreshState>";
}

std::string debug_string(SelectionState state) {
    switch (state) {
        case SelectionState::Hovered:
            return "Hovered";
        case SelectionState::Selected:
            return "Selected";
        case SelectionState::None:
            return "None";
    }
    return "<invalid SelectionState>";
}

}  // namespace dashboard_layout_tests
