/*
 * Maps each argument kind to its authored field name; None, like a value outside the enum, yields
 * an empty string.
 */
#include "engine/core/component_method.h"

namespace kv {

const char* ArgumentFieldName(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::Int: return "intArgument";
        case ArgumentKind::Float: return "floatArgument";
        case ArgumentKind::String: return "stringArgument";
        case ArgumentKind::None: break;
    }
    return "";
}

}  // namespace kv
