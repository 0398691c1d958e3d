// The dashboard's state types, as the UI defines them, and where they start.
#pragma once

#include <cstdint>
#include <string>

namespace dashboard_layout_tests {

// The state of the dashboard's data refresh.
enum class RefreshState : std::uint8_t { Idle = 0, Refreshing = 1, Error = 2 };

// The selection state of one dashboard card.
enum class SelectionState : std::uint8_t { Hovered = 0, Selected = 1, None = 2 };

inline constexpr RefreshState default_refresh_state = RefreshState::Idle;
inline constexpr SelectionState default_selection_state = SelectionState::None;

std::string debug_string(RefreshState state);
std::string debug_string(SelectionState state);

}  // namespace dashboard_layout_tests
