#pragma once
// Methods of component types that data may call by name (a button's authored click action): each takes
// nothing, or one int, float or string. A game registers the ones it offers, so nothing else can be named
// from a data file; a registration may refuse arguments (a negative amount) before the data plays.

#include <functional>
#include <string>

namespace kv {

class Component;

enum class ArgumentKind { None, Int, Float, String };

/// The authored argument of a call; only the member of the method's kind is passed.
struct MethodArgument {
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct ComponentMethod {
    std::string typeName;  // the registering type, for messages
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    /// True when the component is of the registering type (or derives from it).
    std::function<bool(const Component&)> appliesTo;
    std::function<void(Component&, const MethodArgument&)> invoke;
    /// Empty when the argument is acceptable, else the problem.
    std::function<std::string(const MethodArgument&)> check;
};

/// The name of an argument kind as authored: "intArgument", "floatArgument", "stringArgument" or "".
const char* ArgumentFieldName(ArgumentKind kind);

}  // namespace kv
