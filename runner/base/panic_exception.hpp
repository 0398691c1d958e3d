// The failure that an aborting check raises; its message is the abort's payload text.
// It is deliberately not a std::exception, so a check's own catch clauses let it pass.
#pragma once

#include <string>
#include <utility>

namespace runner {

class Panic {
  public:
    explicit Panic(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }

  private:
    std::string message_;
};

}  // namespace runner
