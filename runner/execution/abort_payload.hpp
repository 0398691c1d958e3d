// What an abort carries: a text, or a value of some other type, known by its type.
#pragma once

#include <string>
#include <typeinfo>

namespace runner {

// A type's name as the program would spell it ("std::runtime_error"); "unknown type"
// for none.
std::string readable_type_name(const std::type_info* type);

class AbortPayload {
  public:
    static AbortPayload text(std::string text) { return AbortPayload(true, std::move(text)); }
    // A payload that is not a text, by its readable type name ("int", "my::Error").
    static AbortPayload non_text(std::string type_name) {
        return AbortPayload(false, std::move(type_name));
    }

    // Inside a catch handler: the payload of the exception being handled. A
    // std::exception counts as a text (its what()), as do a thrown std::string,
    // std::string_view and C string.
    static AbortPayload from_current_exception();

    bool is_text() const { return is_text_; }
    const std::string& text() const { return value_; }       // when is_text()
    const std::string& type_name() const { return value_; }  // otherwise

    // The message of the failure report for an exception not raised by panic().
    std::string report_message() const;

  private:
    AbortPayload(bool is_text, std::string value) : is_text_(is_text), value_(std::move(value)) {}
    bool is_text_;
    std::string value_;
};

}  // namespace runner
