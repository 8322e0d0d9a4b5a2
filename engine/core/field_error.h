#pragma once
// FieldError: what a type's Validate() throws for a value it refuses. The data reader turns it into an
// AssetError naming the file, the object and the field, so a bad value stops the load instead of playing.
//
//   void Validate() const { kv::RequireNotNegative("basePrice", basePrice); }

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/math/format.h"

namespace kv {

class FieldError : public std::runtime_error {
public:
    FieldError(std::string field, const std::string& problem) : std::runtime_error(problem), field_(std::move(field)) {}
    /// The field's name as written in the file; may be a path inside a record ("clickActions[0].method").
    const std::string& Field() const { return field_; }

private:
    std::string field_;
};

template <class N>
void RequireNotNegative(const char* field, N value) {
    if (!(value >= 0)) throw FieldError(field, "must be 0 or more, found " + FormatNumber(static_cast<double>(value), ""));
}

}  // namespace kv
