/*
 * Enters the body in the navigation service's world on construction and removes it on destruction.
 * Without a runtime the service pointer stays null and each of these calls is skipped.
 */
#include "engine/nav/NavAvoidance.h"

#include "engine/content/Fields.h"
#include "engine/nav/Navigation.h"
#include "engine/nav/Navigation_local.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(NavAvoidance);

NavAvoidance::NavAvoidance() {
    if (Runtime::Exists()) {
        navigation = &Runtime::Current().GetService<Navigation>();
        navigation->world->Register(*this);
    }
}

NavAvoidance::~NavAvoidance() {
    if (navigation != nullptr) {
        navigation->world->Unregister(*this);
    }
}

void NavAvoidance::DeclareFields(FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("radius", radius);
}

void NavAvoidance::OnDisable() {
    // Gives up its place in the crowd while keeping its registration.
    if (navigation != nullptr) {
        navigation->world->Leave(*this);
    }
}

}  // namespace engine
