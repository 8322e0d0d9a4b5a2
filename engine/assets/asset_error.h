#pragma once
// The error of a broken data file: it names the file, the object path and the field.

#include <stdexcept>
#include <string>

#include "engine/core/json_limits.h"

namespace kv {

class AssetError : public std::runtime_error {
public:
    AssetError(const std::string& file, const std::string& objectPath, const std::string& field,
               const std::string& problem) :
        std::runtime_error(Compose(file, objectPath, field, problem)),
        file_(file), objectPath_(objectPath), field_(field) {}

    const std::string& File() const { return file_; }
    const std::string& ObjectPath() const { return objectPath_; }
    const std::string& Field() const { return field_; }

    /// "file: object 'A/B': field 'x': problem", leaving out the parts that are empty. Each part is cut
    /// short: names and values come from the file, which may hold anything.
    static std::string Compose(const std::string& file, const std::string& objectPath, const std::string& field,
                               const std::string& problem) {
        std::string m = file.empty() ? std::string("(no file)") : ShownText(file, 160);
        if (!objectPath.empty()) m += ": object '" + ShownText(objectPath, 100) + "'";
        if (!field.empty()) m += ": field '" + ShownText(field, 80) + "'";
        return m + ": " + ShownText(problem, 300);
    }

private:
    std::string file_, objectPath_, field_;
};

}  // namespace kv
