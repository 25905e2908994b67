#pragma once
// Shared state registered once per type at start-up and reached by type from every command and
// thread afterwards. Registration happens before any command runs, so lookups need no lock.

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <utility>
#include <vector>

namespace velmora {

class StateRegistry {
 public:
  // Builds T in its default state. False when T is already registered.
  template <class T>
  bool manage() {
    if (find<T>()) return false;
    entries_.push_back(Entry{std::type_index(typeid(T)), std::shared_ptr<void>(std::make_shared<T>())});
    return true;
  }

  template <class T>
  T* find() const {
    for (const auto& e : entries_)
      if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.object.get());
    return nullptr;
  }

  template <class T>
  T& get() const {
    if (T* found = find<T>()) return *found;
    throw std::logic_error(std::string("state not managed: ") + typeid(T).name());
  }

  std::vector<std::type_index> registration_order() const {
    std::vector<std::type_index> order;
    for (const auto& e : entries_) order.push_back(e.type);
    return order;
  }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> object;
  };
  std::vector<Entry> entries_;
};

}  // namespace velmora
