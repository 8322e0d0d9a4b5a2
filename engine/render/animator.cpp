/*
 * Keeps boolean parameters in a list searched by name; setting overwrites a known name and appends
 * a new one, so each name has one entry.
 */
#include "engine/render/animator.h"

namespace kv {

void Animator::Describe(Schema<Animator>& s) { s.Field("speed", &Animator::speed); }

void Animator::SetBool(std::string_view name, bool value) {
    for (auto& [n, v] : bools_) {
        if (n == name) {
            v = value;
            return;
        }
    }
    bools_.emplace_back(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
    for (const auto& [n, v] : bools_) {
        if (n == name) return v;
    }
    return false;
}

}  // namespace kv
