// Steps a worker cannot break off, made to last as long as a test needs: a regular file
// whose every open waits (a write lease), and a watchdog for a call that may wait on such
// a step. Past its time limit the watchdog ends the step itself (lets the lease go,
// empties the file being read), so that the test fails instead of hanging.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/WaitUntil.h"

namespace testsupport {

// A write lease on a regular file of this user's: until release(), every open of the file,
// by any thread, waits (the kernel ends the wait by itself after its lease-break time, 45 s
// by default). The kernel tells the holder of each waiting open by SIGIO, which is
// ignored while the lease lives.
class HeldFile {
 public:
  explicit HeldFile(const std::string& nativePath) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGIO, &ignore, &mOldAction);
    mFd = ::open(nativePath.c_str(), O_RDWR);
    if (mFd >= 0 && ::fcntl(mFd, F_SETLEASE, F_WRLCK) != 0) {
      ::close(mFd);
      mFd = -1;
    }
  }
  ~HeldFile() {
    release();
    sigaction(SIGIO, &mOldAction, nullptr);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // The lease was taken (the file exists, is this user's, and nothing had it open).
  bool held() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFd >= 0;
  }
  // An open of the file is waiting for the lease.
  bool awaited() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFd >= 0 && ::fcntl(mFd, F_GETLEASE) != F_WRLCK;
  }
  // Waits (without pumping messages) until an open of the file waits; false after `limit`.
  bool waitAwaited(std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
    return waitUntil([this] { return awaited(); }, limit);
  }
  // Lets every waiting open go on. Any thread; once.
  void release() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFd < 0) return;
    ::fcntl(mFd, F_SETLEASE, F_UNLCK);
    ::close(mFd);
    mFd = -1;
  }

 private:
  mutable std::mutex mMutex;
  int mFd = -1;
  struct sigaction mOldAction {};
};

// Runs call() on this thread. True when it returned within `limit`; false when the
// watchdog had to run rescue() (on its own thread) to set it free.
template <class Call, class Rescue>
bool returnsUnaided(Call&& call, Rescue&& rescue, std::chrono::milliseconds limit = std::chrono::seconds(3)) {
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false, rescued = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (returned.wait_for(lock, limit, [&] { return done; })) return;
    rescued = true;
    lock.unlock();
    rescue();
  });
  call();
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  returned.notify_all();
  watchdog.join();
  return !rescued;
}

}  // namespace testsupport
