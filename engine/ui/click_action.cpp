/*
 * Turns an authored target, method name and argument into a call on a component. Resolve does the
 * lookup for both Validate, which reports bad data as a FieldError on the field at fault, and
 * Invoke, which runs the method. Nothing is cached between the two, so a target that disappears
 * after validation is noticed at the call.
 */
#include "engine/ui/click_action.h"

#include <stdexcept>

#include "engine/core/field_error.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace kv {

void ClickAction::Describe(Schema<ClickAction>& s) {
    s.Field("target", &ClickAction::target);
    s.Field("method", &ClickAction::method);
    s.Field("intArgument", &ClickAction::intArgument);
    s.Field("floatArgument", &ClickAction::floatArgument);
    s.Field("stringArgument", &ClickAction::stringArgument);
}

std::pair<Component*, const ComponentMethod*> ClickAction::Resolve() const {
    Object* t = target.Get();
    // For a component target the method may still be null here, so callers must test the method
    // and not just the owner.
    if (auto* c = dynamic_cast<Component*>(t)) return {c, TypeRegistry::FindMethod(*c, method)};
    if (auto* o = dynamic_cast<SceneObject*>(t)) {
        // Component order decides: if two components offer the method, the earlier one gets the
        // call.
        for (const auto& c : o->Components()) {
            if (const ComponentMethod* m = TypeRegistry::FindMethod(*c, method)) return {c.get(), m};
        }
    }
    return {nullptr, nullptr};
}

void ClickAction::Validate() const {
    Object* t = target.Get();
    if (!t) throw FieldError("target", "a click action needs a target: {\"ref\": \"id\"} of a component or an object");
    auto* object = dynamic_cast<SceneObject*>(t);
    auto* component = dynamic_cast<Component*>(t);
    if (!object && !component) throw FieldError("target", "the target of a click action must be a component or an object");
    if (method.empty()) throw FieldError("method", "a click action needs the name of a method");
    auto [owner, m] = Resolve();
    if (!m) {
        std::string offered;
        if (component) {
            offered = TypeRegistry::MethodNames(*component);
        } else {
            // Components that offer nothing are skipped, so the joined list has no stray commas.
            for (const auto& c : object->Components()) {
                std::string names = TypeRegistry::MethodNames(*c);
                if (!names.empty()) offered += (offered.empty() ? "" : ", ") + names;
            }
        }
        std::string who = component ? component->DebugName() : "'" + object->Path() + "'";
        throw FieldError("method", who + " offers no method \"" + method + "\" to data (" +
                                       (offered.empty() ? std::string("it offers none") : "it offers: " + offered) + ")");
    }
    // The check is optional; an empty string from it means the argument is accepted.
    if (m->check) {
        std::string problem = m->check(Argument());
        if (!problem.empty()) throw FieldError(ArgumentFieldName(m->argument), m->name + ": " + problem);
    }
}

void ClickAction::Invoke() const {
    auto [owner, m] = Resolve();
    if (!owner || !m) {
        throw std::runtime_error("click action \"" + method + "\": " +
                                 (target ? "its target offers no such method" : "its target is gone"));
    }
    m->invoke(*owner, Argument());
}

}  // namespace kv
