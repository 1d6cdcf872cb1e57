// The object table behind `Ref<T>`: slots with generations, reused through a free list.
#include "engine/core/Object.h"

#include <cassert>
#include <vector>

namespace engine {

namespace {

// An id matches only while its generation equals the slot's; the destructor raises the slot's,
// which makes the ids of the dead object stale.
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct ObjectTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so a default ObjectId names nothing
    std::vector<uint32_t> freeSlots;
    uint64_t nextSerial = 1;
};

// Set with the table: every Ref read goes through the lookups below, and a plain pointer
// spares them the call and the guard of the function-local static.
ObjectTable* lookupTable = nullptr;

ObjectTable& Table() {
    static ObjectTable table;
    lookupTable = &table;
    return table;
}

}  // namespace

namespace detail {
Object* LookUpObjectRaw(ObjectId id) {
    // No table yet: no object was ever made, so no id names one.
    if (lookupTable == nullptr) {
        return nullptr;
    }
    const ObjectTable& table = *lookupTable;
    if (id.slot == 0 || id.slot >= table.slots.size()) {
        return nullptr;
    }
    const Slot& slot = table.slots[id.slot];
    return slot.generation == id.generation ? slot.object : nullptr;
}

Object* LookUpObject(ObjectId id) {
    if (lookupTable == nullptr) {
        return nullptr;
    }
    const ObjectTable& table = *lookupTable;
    if (id.slot == 0 || id.slot >= table.slots.size()) {
        return nullptr;
    }
    const Slot& slot = table.slots[id.slot];
    if (slot.generation != id.generation || slot.object == nullptr || slot.object->IsDestroyed()) {
        return nullptr;
    }
    return slot.object;
}
}  // namespace detail

Object::Object() {
    ObjectTable& table = Table();
    uint32_t slotIndex;
    if (!table.freeSlots.empty()) {
        // Takes the slot freed last, whose generation was already raised: if slot 5 held
        // generation 1, the new object gets {5, 2} and an old {5, 1} finds nothing.
        slotIndex = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        slotIndex = static_cast<uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
    }
    // Taken only after push_back, which can move the slots and leave an earlier reference
    // dangling.
    Slot& slot = table.slots[slotIndex];
    slot.object = this;
    id = ObjectId{slotIndex, slot.generation};
    // Not reused, unlike slots, so serials follow creation order.
    creationSerial = table.nextSerial++;
}

Object::~Object() {
    ObjectTable& table = Table();
    Slot& slot = table.slots[id.slot];
    assert(slot.object == this);
    slot.object = nullptr;
    // Skip 0 on wrap-around so a default ObjectId never matches.
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    table.freeSlots.push_back(id.slot);
}

}  // namespace engine
