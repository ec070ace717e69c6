#pragma once

#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>

namespace korvane {

// The process-wide object of a kind: none until the program (or a test) sets one. Whoever sets
// it keeps ownership and must keep it alive while it may be used.
template <class T>
class TProcessInstance {
 public:
  static T* Get() { return instance_.load(std::memory_order_acquire); }
  static void Set(T* instance) { instance_.store(instance, std::memory_order_release); }

 private:
  static inline std::atomic<T*> instance_{nullptr};
};

// Owns the process-wide object of a kind for its own lifetime: puts it in place once made and
// takes it away before destroying it. The program makes these in a fixed order and destroys
// them in reverse before it ends, so no such object is left to static destruction.
template <class T>
class TProcessScoped {
 public:
  template <class... TArgs>
  explicit TProcessScoped(TArgs&&... args) : object_(std::forward<TArgs>(args)...) {
    if (TProcessInstance<T>::Get() != nullptr)
      throw std::logic_error("A process-wide object of this kind exists already.");
    TProcessInstance<T>::Set(&object_);
  }
  ~TProcessScoped() { TProcessInstance<T>::Set(nullptr); }
  TProcessScoped(const TProcessScoped&) = delete;
  TProcessScoped& operator=(const TProcessScoped&) = delete;

  T& Get() { return object_; }

 private:
  T object_;
};

// The process-wide object of a kind; raises std::logic_error while there is none.
template <class T>
T& ProcessInstanceOf(const char* what) {
  T* instance = TProcessInstance<T>::Get();
  if (instance == nullptr) throw std::logic_error(std::string(what) + " has not been created.");
  return *instance;
}

}  // namespace korvane
