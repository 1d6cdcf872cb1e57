/*
 * Declares the obstacle's centre and size as named fields, after those of its base component.
 */
#include "engine/nav/NavObstacle.h"

#include "engine/content/Fields.h"

namespace engine {

STACKSERVE_REGISTER_COMPONENT(NavObstacle);

void NavObstacle::DeclareFields(FieldVisitor& fields) {
    Component::DeclareFields(fields);
    fields.Field("center", center);
    fields.Field("size", size);
}

}  // namespace engine
