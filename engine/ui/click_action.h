#pragma once
// ClickAction: a call that a button makes when clicked, authored in data: a target (a component, or an
// object whose first component offering the method is taken), the name of a method that the target's
// type offers to data (TypeRegistry::RegisterMethod), and the argument of the method's kind.
//
//   "clickActions": [{"target": {"ref": "economy"}, "method": "EarnCoins", "intArgument": 150}]

#include <string>

#include "engine/core/component.h"
#include "engine/core/component_method.h"
#include "engine/core/object.h"

namespace kv {

struct ClickAction {
    Ref<Object> target;
    std::string method;
    int intArgument = 0;
    float floatArgument = 0;
    std::string stringArgument;

    static void Describe(Schema<ClickAction>& s);

    /// Resolves the target and the method by name when the data is read: throws FieldError naming
    /// `target`, `method` or the argument when the target is missing or not a component, the method is
    /// not offered, or the method refuses the argument.
    void Validate() const;
    /// Calls the method. Throws std::runtime_error when the target has gone or offers no such method.
    void Invoke() const;

    /// The component that offers `method` and the method itself; {null, null} when there is none.
    std::pair<Component*, const ComponentMethod*> Resolve() const;
    MethodArgument Argument() const { return MethodArgument{intArgument, floatArgument, stringArgument}; }
};

}  // namespace kv
