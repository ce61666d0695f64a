/*
 * Connects a component to its object and to the current Runtime, which runs its routines, and
 * derives the class name shown in logs.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {

Transform& Component::transform() const { return owner->transform(); }

bool Component::isActiveAndEnabled() const { return enabled && owner && owner->activeInHierarchy(); }

RoutineId Component::StartRoutine(Routine routine) {
    // Only the object's state counts here; a component with `enabled` false may still start a
    // routine.
    if (!owner || !owner->activeInHierarchy()) {
        Log::Error("a routine cannot start on " + TypeName() + ": its object is inactive");
        return {};
    }
    return Runtime::Current().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) { Runtime::Current().StopRoutine(id); }
void Component::StopAllRoutines() { Runtime::Current().StopRoutines(this); }

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence the free below; when it fails, the raw
    // name is used.
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && d ? d : type.name();
    std::free(d);
    // Drop namespaces and template arguments' namespaces stay: "Velbrook::GameManager" -> "GameManager".
    auto lt = name.find('<');
    // Searching back from the first '<' skips any "::" inside the arguments: "A::Box<B::C>" gives
    // "Box<B::C>".
    auto cut = name.rfind("::", lt == std::string::npos ? std::string::npos : lt);
    return cut == std::string::npos ? name : name.substr(cut + 2);
}

std::string Component::TypeName() const { return DemangledName(typeid(*this)); }

}  // namespace Engine
