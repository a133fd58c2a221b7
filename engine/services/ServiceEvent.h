#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace engine {

// A list of handlers that an outside service raises, possibly on its own thread. Handlers run
// outside the list's lock, so a handler may add or remove handlers (takes effect from the next
// raise) or call back into the service.
template <class... Args>
class ServiceEvent {
public:
    using Handler = std::function<void(const Args&...)>;

    // Returns an id for Remove.
    int Add(Handler handler) {
        std::lock_guard lock(mutex);
        const int id = nextId++;
        handlers.emplace(id, std::move(handler));
        return id;
    }
    void Remove(int id) {
        std::lock_guard lock(mutex);
        handlers.erase(id);
    }
    void Clear() {
        std::lock_guard lock(mutex);
        handlers.clear();
    }
    bool Empty() const {
        std::lock_guard lock(mutex);
        return handlers.empty();
    }
    void Raise(const Args&... args) const {
        std::vector<Handler> snapshot;
        {
            std::lock_guard lock(mutex);
            snapshot.reserve(handlers.size());
            for (const auto& [id, handler] : handlers) snapshot.push_back(handler);
        }
        for (const auto& handler : snapshot) handler(args...);
    }

private:
    mutable std::mutex mutex;
    std::map<int, Handler> handlers;  // ordered by id: handlers run in the order added
    int nextId = 1;
};

}  // namespace engine
