// A controlled environment for command-line tests: fixed values, and a record of
// every name looked up, in order.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <runner/base/environment.hpp>

namespace runner::testing {

class FakeEnvironment {
  public:
    using Values = std::map<std::string, std::string, std::less<>>;

    explicit FakeEnvironment(Values values = {}) : values_(std::move(values)) {}

    EnvironmentLookup lookup() {
        return [this](std::string_view name) -> std::optional<std::string> {
            reads_.emplace_back(name);
            const auto it = values_.find(name);
            if (it == values_.end())
                return std::nullopt;
            return it->second;
        };
    }
    const std::vector<std::string>& reads() const { return reads_; }

  private:
    Values values_;
    std::vector<std::string> reads_;
};

}  // namespace runner::testing
