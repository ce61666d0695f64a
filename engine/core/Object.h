#pragma once
// Identity of engine objects (game objects and components) and the weak handles that refer to
// them.
//
// Every live object owns one slot of the registry; a slot's generation grows when its object
// goes, so a handle (slot + generation) to a destroyed object finds nothing instead of another
// object that reused the slot. Handles never own and never dangle.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Engine {

struct ObjectId {
    uint32_t index = 0;       // 0 = none
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object;

class ObjectRegistry {
public:
    static ObjectId Allocate();
    static void Bind(ObjectId id, Object* object);
    static void Release(ObjectId id);
    static Object* Find(ObjectId id);
};

class Object {
public:
    Object();
    virtual ~Object();
    // A copy is a new object with an identity of its own (see Instantiate for reserved ids).
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }

    ObjectId GetInstanceID() const { return id; }
    // True from the Destroy call on; the object itself is freed at the end of the frame.
    bool IsDestroying() const { return destroying; }

protected:
    friend class GameObject;
    friend class Runtime;
    friend class Instantiator;
    ObjectId id;
    bool destroying = false;
};

// During Instantiate, handle copies inside the cloned objects are redirected from template
// objects to their copies.
class HandleRemap {
public:
    static ObjectId Map(ObjectId id);
    struct Scope {
        explicit Scope(const std::vector<std::pair<ObjectId, ObjectId>>* table);
        ~Scope();
        const std::vector<std::pair<ObjectId, ObjectId>>* previous;
    };
};

// While alive, newly constructed objects take their ids from `ids`, in order.
struct ReservedIdScope {
    explicit ReservedIdScope(const std::vector<ObjectId>* ids);
    ~ReservedIdScope();
    const std::vector<ObjectId>* previous;
    size_t previousNext;
};

// A weak reference to an engine object of type T (GameObject or a component class).
// Compare with nullptr or test in a condition before use: once the target has been destroyed
// (at the end of the frame of its Destroy call) the handle is null.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : id(target ? static_cast<const Object*>(target)->GetInstanceID() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(other.Get()) {}
    Handle(const Handle& other) : id(HandleRemap::Map(other.id)) {}
    Handle& operator=(const Handle& other) {
        id = HandleRemap::Map(other.id);
        return *this;
    }

    T* Get() const {
        return static_cast<T*>(ObjectRegistry::Find(id));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const Handle& h, std::nullptr_t) { return h.Get() == nullptr; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& h, const T* p) { return h.Get() == p; }

    ObjectId Id() const { return id; }

private:
    ObjectId id;
};

}  // namespace Engine
