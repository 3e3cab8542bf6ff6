// The objects behind the handles of one kind that this layer hands out (dropped-file
// lists, directory searches): a handle names its object until it is finished, and a
// handle finished before, or never handed out, finds nothing. The objects are owned
// (finish deletes one); every call is safe from any thread.
#pragma once
#include <mutex>
#include <unordered_set>

namespace platform {

template <class T>
class LiveHandles {
 public:
  // Files `object` as live and gives it back, its handle.
  T* add(T* object) {
    std::lock_guard<std::mutex> lock(mMutex);
    mLive.insert(object);
    return object;
  }
  // The object of a live handle, else null.
  T* find(void* handle) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto* object = static_cast<T*>(handle);
    return mLive.count(object) ? object : nullptr;
  }
  // Deletes the object of a live handle; false for any other handle.
  bool finish(void* handle) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto* object = static_cast<T*>(handle);
    if (!mLive.erase(object)) return false;
    delete object;
    return true;
  }

 private:
  std::mutex mMutex;
  std::unordered_set<T*> mLive;
};

}  // namespace platform
