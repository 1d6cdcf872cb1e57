/*
 * Keeps inactive copies of item templates ready and hands them out by template name. Start fills
 * one queue per usable pool entry; SpawnObject takes from the front and makes a new copy when the
 * queue runs out, and ReturnObject puts a copy at the back. The object's name is the key in both
 * directions, so a copy must keep it while in use. The queues and the queued set must agree, as
 * the set is what detects a double return. Start has to run before the first spawn, which
 * otherwise finds no pool.
 */
#include "game/core/PoolManager.h"

#include <set>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/content/Validation.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/PoolUser.h"

namespace game {

STACKSERVE_REGISTER_COMPONENT(PoolManager);

namespace {
// Packs slot and generation into one number for the set: slot 3 and generation 5 give 3 * 2^32 +
// 5. The cast comes before the shift so that the slot's bits are not lost.
uint64_t Key(engine::ObjectId id) {
    return (static_cast<uint64_t>(id.slot) << 32) | id.generation;
}
}  // namespace

engine::Ref<PoolManager> PoolManager::instance;

void Pool::DeclareFields(engine::FieldVisitor& fields) {
    fields.Field("itemTemplate", itemTemplate);
    fields.Field("size", size);
}

void PoolManager::DeclareFields(engine::FieldVisitor& fields) {
    Behaviour::DeclareFields(fields);
    fields.Field("pools", pools);
}

void PoolManager::Awake() {
    instance = this;
}

void PoolManager::Start() {
    for (const Pool& pool : pools) {
        if (!pool.itemTemplate) {
            engine::Log::Warning("PoolManager on '" + Owner().Path() +
                                 "': a pool has no item template; it is skipped.");
            continue;
        }
        const std::string key = pool.itemTemplate.Name();
        if (poolDictionary.contains(key)) {
            engine::Log::Warning("PoolManager on '" + Owner().Path() + "': the pool '" + key +
                                 "' is listed twice; only the first is built.");
            continue;
        }
        // The entry is made before the loop, so a pool of size 0 is still known by name and
        // SpawnObject can grow it on demand.
        std::deque<engine::ObjectRef>& queue = poolDictionary[key];
        for (int32_t made = 0; made < pool.size; ++made) {
            if (engine::SceneObject* copy = MakeCopy(pool.itemTemplate, key)) {
                copy->SetActive(false);
                Enqueue(queue, *copy);
            }
        }
    }
}

// The new copy is not queued here. Start queues it itself; SpawnObject hands it straight out, and
// it joins the queue when first returned.
engine::SceneObject* PoolManager::MakeCopy(const engine::TemplateRef& source,
                                           const std::string& name) {
    engine::SceneObject* copy = engine::Instantiate(source, &Owner());
    if (copy != nullptr) {
        copy->SetName(name);  // the key, with no suffix, so it finds its way back
    }
    return copy;
}

engine::SceneObject* PoolManager::SpawnObject(const std::string& templateName) {
    auto found = poolDictionary.find(templateName);
    if (found == poolDictionary.end()) {
        engine::Log::Warning("Pool with name " + templateName + " doesn't exist!");
        return nullptr;
    }
    std::deque<engine::ObjectRef>& queue = found->second;
    while (!queue.empty()) {
        engine::SceneObject* copy = queue.front().Get();
        // The mark is removed for a destroyed copy too, so the key comes from the id kept in the
        // handle, which needs no live object.
        queued.erase(Key(queue.front().RawId()));
        queue.pop_front();
        if (copy != nullptr) {  // a copy someone destroyed instead of returning is skipped
            copy->SetActive(true);
            return copy;
        }
    }
    engine::Log::Warning("Instantiating " + templateName +
                         " because pool is empty! Consider increasing initial pool size.");
    // Growth is lasting: with size 2, a third spawn while both copies are out makes a new one, and
    // after three returns the queue holds 3.
    for (const Pool& pool : pools) {
        if (pool.itemTemplate.Name() == templateName) {
            return MakeCopy(pool.itemTemplate, templateName);
        }
    }
    return nullptr;
}

void PoolManager::ReturnObject(engine::SceneObject& object) {
    // Hidden before the lookup, so an object with no pool also disappears from play; it is neither
    // queued nor destroyed.
    object.SetActive(false);
    auto found = poolDictionary.find(object.Name());
    if (found == poolDictionary.end()) {
        engine::Log::Warning("No pool found for object: " + object.Name());
        return;
    }
    // A copy queued twice would later be handed to two callers as if it were two objects.
    if (queued.contains(Key(object.Id()))) {
        engine::Log::Warning("PoolManager on '" + Owner().Path() + "': '" + object.Path() +
                             "' was returned while already waiting in its pool; the second "
                             "return is ignored. Return each spawned copy once.");
        return;
    }
    Enqueue(found->second, object);
}

// Both containers change together here; an entry missing from the set would let a second return
// through.
void PoolManager::Enqueue(std::deque<engine::ObjectRef>& queue, engine::SceneObject& copy) {
    queue.push_back(&copy);
    queued.insert(Key(copy.Id()));
}

// Copies destroyed while waiting still count until SpawnObject reaches and skips them.
size_t PoolManager::QueuedCount(const std::string& templateName) const {
    auto found = poolDictionary.find(templateName);
    return found == poolDictionary.end() ? 0 : found->second.size();
}

void PoolManager::Validate(engine::ValidationContext& context) const {
    Behaviour::Validate(context);
    std::map<std::string, size_t, std::less<>> firstWithKey;
    for (size_t index = 0; index < pools.size(); ++index) {
        const Pool& pool = pools[index];
        const std::string entry = "pools[" + std::to_string(index) + "]";
        if (pool.size < 0) {
            context.Error(entry + ".size",
                          "a pool makes 0 copies or more, got " + std::to_string(pool.size));
        }
        if (!pool.itemTemplate) {
            // A field that already has an error is not reported a second time.
            if (!context.HasError(entry + ".itemTemplate")) {
                context.Error(entry + ".itemTemplate",
                              "every pool needs an item template: name one of "
                              "content/templates (the name is the pool's key)");
            }
            continue;
        }
        auto [first, fresh] = firstWithKey.emplace(pool.itemTemplate.Name(), index);
        if (!fresh) {
            context.Error(entry + ".itemTemplate",
                          "the pool '" + first->first + "' is already listed at pools[" +
                              std::to_string(first->second) + "]; list each item template once");
        }
    }
    // Entries without a template and duplicates leave the map smaller than the list: 3 pools with
    // 2 distinct names stop here, so users are not checked against an incomplete set of keys.
    if (firstWithKey.size() == pools.size()) {  // else a named template is already reported
        ValidateUsers(context, firstWithKey);
    }
}

// Every key a behaviour of this scene takes copies under has a pool; each missing key is
// reported once, naming the first behaviour that needs it.
void PoolManager::ValidateUsers(engine::ValidationContext& context,
                                const std::map<std::string, size_t, std::less<>>& keys) const {
    const engine::Scene* scene = Owner().OwnerScene();
    if (scene == nullptr) {
        return;
    }
    std::set<std::string, std::less<>> reported;
    std::vector<std::string> wanted;
    for (size_t index = 0; index < scene->RootCount(); ++index) {
        for (const engine::Behaviour* behaviour :
             scene->GetRoot(index).GetComponentsInChildren<engine::Behaviour>(true)) {
            // Only behaviours that also implement PoolUser take part; the others declare no keys
            // to check.
            const auto* user = dynamic_cast<const PoolUser*>(behaviour);
            if (user == nullptr) {
                continue;
            }
            wanted.clear();
            user->PoolKeys(wanted);
            for (const std::string& key : wanted) {
                // The || stops at a key that has a pool, so the reported set receives missing keys
                // only. The insert then fails for a key seen before, which keeps it to one error
                // per key.
                if (keys.contains(key) || !reported.insert(key).second) {
                    continue;
                }
                context.Error("pools",
                              "no pool '" + key + "', but the " +
                                  std::string(engine::ComponentRegistry::NameOf(*behaviour)) +
                                  " on '" + behaviour->Owner().Path() +
                                  "' takes copies from it: add {\"itemTemplate\": \"" + key +
                                  "\", \"size\": N} to the pools");
            }
        }
    }
}

}  // namespace game
