#include "engine/core/Tag.h"

#include <deque>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

// Interned tag names, shared by every engine in the process: a name gets the same id
// everywhere and keeps it, so nothing any world does is held here, only spellings. Locked,
// as engines may run on threads of their own.
struct Table {
    std::mutex mutex;
    std::deque<std::string> names{"Untagged"}; // deque: names keep their addresses
    std::unordered_map<std::string_view, TagId> ids{{names.front(), 0}};
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

TagId Tag::id(std::string_view name) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (auto it = t.ids.find(name); it != t.ids.end()) return it->second;
    t.names.emplace_back(name);
    TagId id = TagId(t.names.size() - 1);
    t.ids.emplace(t.names.back(), id);
    return id;
}

const std::string& Tag::name(TagId id) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return id < t.names.size() ? t.names[id] : t.names.front();
}

} // namespace engine
