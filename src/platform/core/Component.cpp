#include "platform/core/Component.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>
#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the address sanitizer sees every component on its own
#else
constexpr bool kPooled = true;
#endif

// Blocks in size classes of 16 bytes up to kLargest, carved from 64 KiB chunks and kept on a
// free list per class once freed. Chunks live as long as the program.
class ComponentPool {
  public:
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kLargest = 512;

    void* Take(std::size_t size) {
        std::lock_guard lock(mutex_);
        FreeBlock*& head = free_[Class(size)];
        if (!head) Carve(Class(size));
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
    void Give(void* p, std::size_t size) {
        std::lock_guard lock(mutex_);
        FreeBlock*& head = free_[Class(size)];
        head = new (p) FreeBlock{head};
    }

  private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t kChunk = 64 * 1024;
    static std::size_t Class(std::size_t size) { return (size + kGrain - 1) / kGrain; }
    // Puts a new chunk's blocks on the free list in address order.
    void Carve(std::size_t sizeClass) {
        const std::size_t blockSize = sizeClass * kGrain;
        auto* chunk = static_cast<std::byte*>(::operator new(kChunk));
        chunks_.push_back(chunk);
        FreeBlock* next = free_[sizeClass];
        for (std::size_t offset = (kChunk / blockSize) * blockSize; offset > 0;
             offset -= blockSize)
            next = new (chunk + offset - blockSize) FreeBlock{next};
        free_[sizeClass] = next;
    }
    std::mutex mutex_;
    FreeBlock* free_[kLargest / kGrain + 1] = {};
    std::vector<std::byte*> chunks_;
};

ComponentPool& Pool() {
    static ComponentPool* pool = new ComponentPool();  // never freed: components may outlive
    return *pool;                                       // any static destructor's turn
}

}  // namespace

void* Component::operator new(std::size_t size) {
    if (!kPooled || size > ComponentPool::kLargest) return ::operator new(size);
    return Pool().Take(size);
}

void Component::operator delete(void* block, std::size_t size) {
    if (!kPooled || size > ComponentPool::kLargest) return ::operator delete(block);
    Pool().Give(block, size);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!awakened_ || destroying_ || !object_->activeInHierarchy()) return;
    if (enabled)
        runtime().NotifyEnable(*this);
    else
        runtime().NotifyDisable(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return runtime().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) {
    runtime().StopRoutine(*this, handle);
}
void Component::StopAllRoutines() {
    runtime().StopAllRoutines(*this);
}

void Component::Invoke(std::function<void()> action, double delay) {
    runtime().AddInvoke(*this, std::move(action), delay, -1);
}
void Component::InvokeRepeating(std::function<void()> action, double delay, double rate) {
    if (!(rate > 0) || !std::isfinite(rate)) {
        // Without this a negative rate would quietly become a single call.
        Log::Error("A repeating call of " + gameObject().Path() + " needs a rate above 0");
        return;
    }
    runtime().AddInvoke(*this, std::move(action), delay, rate);
}
void Component::CancelInvoke() {
    runtime().CancelInvoke(*this);
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Drop namespaces: log lines name the class as the game knows it.
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace hr
