// Events with subscribe and unsubscribe by owner. A subscriber that is destroyed is skipped and
// dropped, so a forgotten unsubscribe never calls into a dead object. Subscribing or
// unsubscribing while the event is being raised is allowed: new handlers wait for the next raise.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class... Args>
class Event {
public:
    void Subscribe(Object& owner, std::function<void(Args...)> handler) {
        entries.push_back({Ref<Object>(&owner), std::move(handler), false});
    }
    // Removes every handler `owner` subscribed.
    void Unsubscribe(const Object& owner) {
        for (Entry& entry : entries) {
            if (entry.owner.RawId() == owner.Id()) {
                entry.removed = true;
            }
        }
        Compact();
    }
    bool HasSubscribers() const {
        return std::any_of(entries.begin(), entries.end(),
                           [](const Entry& entry) { return !entry.removed && entry.owner; });
    }
    void Invoke(Args... args) {
        ++raising;
        const size_t count = entries.size();
        for (size_t index = 0; index < count; ++index) {
            if (!entries[index].removed && entries[index].owner) {
                // Copied: the handler may subscribe and grow the list under us.
                auto handler = entries[index].handler;
                handler(args...);
            }
        }
        --raising;
        Compact();
    }

private:
    struct Entry {
        Ref<Object> owner;
        std::function<void(Args...)> handler;
        bool removed;
    };
    void Compact() {
        if (raising == 0) {
            std::erase_if(entries,
                          [](const Entry& entry) { return entry.removed || !entry.owner; });
        }
    }

    std::vector<Entry> entries;
    int raising = 0;
};

}  // namespace engine
