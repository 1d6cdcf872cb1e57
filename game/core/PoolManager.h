// The item pool: hidden, ready-made copies of the item templates ("Food", "Trash", "Package",
// "Money"), handed out by name and taken back, so making an item never builds a new object
// once the pool is warm. Queues are first in, first out.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/SceneObject.h"

namespace engine {
class FieldVisitor;
}

namespace game {

// One pool: an item template (its name is the pool key) and how many copies to make.
struct Pool {
    engine::TemplateRef itemTemplate;
    int32_t size = 0;

    const engine::TemplateRef& ItemTemplate() const { return itemTemplate; }
    int32_t Size() const { return size; }
    void DeclareFields(engine::FieldVisitor& fields);
};

class PoolManager : public engine::Behaviour {
public:
    static PoolManager* Instance() { return instance.Get(); }

    std::vector<Pool> pools;  // built in list order on start

    // A copy from the front of that pool's queue, shown; a fresh copy (with a warning) when
    // the queue is empty; nullptr (with a warning) when there is no such pool.
    engine::SceneObject* SpawnObject(const std::string& templateName);
    // Hides `object` and queues it again under its own name. A copy already waiting in its
    // queue is not queued twice (a warning says so), so it is never handed out twice.
    void ReturnObject(engine::SceneObject& object);
    // Copies waiting in that pool (0 for an unknown key).
    size_t QueuedCount(const std::string& templateName) const;

    void DeclareFields(engine::FieldVisitor& fields) override;
    // Every pool names an item template, each template once (it is the key), and a size of
    // zero copies or more.
    void Validate(engine::ValidationContext& context) const override;
    void Awake() override;
    void Start() override;

private:
    static engine::Ref<PoolManager> instance;
    void ValidateUsers(engine::ValidationContext& context,
                       const std::map<std::string, size_t, std::less<>>& keys) const;
    engine::SceneObject* MakeCopy(const engine::TemplateRef& source, const std::string& name);
    void Enqueue(std::deque<engine::ObjectRef>& queue, engine::SceneObject& copy);
    std::map<std::string, std::deque<engine::ObjectRef>, std::less<>> poolDictionary;
    // Every copy waiting in some queue, by object id: a second return is found without
    // walking a queue hundreds long.
    std::unordered_set<uint64_t> queued;
};

}  // namespace game
