#include "engine/core/contract.h"

#include <string_view>

namespace kv {

namespace {
// The path from the project's root, so a message reads the same on every machine.
std::string_view ProjectPath(const char* file) {
    std::string_view path(file);
    for (std::string_view top : {"/engine/", "/game/", "/app/"}) {
        if (const size_t at = path.rfind(top); at != std::string_view::npos) return path.substr(at + 1);
    }
    return path;
}
}  // namespace

void ContractFailed(const std::string& misuse, const char* file, int line) {
    throw ContractViolation(misuse + " (" + std::string(ProjectPath(file)) + ":" + std::to_string(line) + ")");
}

void ContractFailed(const char* misuse, const char* file, int line) { ContractFailed(std::string(misuse), file, line); }

}  // namespace kv
