/*
 * Registers the floor component and hands its box to the field visitor after the base class's
 * fields.
 */
#include "engine/nav/NavWalkable.h"

#include "engine/content/Fields.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(NavWalkable);

void NavWalkable::DeclareFields(FieldVisitor& fields) {
    Component::DeclareFields(fields);
    fields.Field("center", center);
    fields.Field("size", size);
}

}  // namespace engine
