// CObject: the root of the system's own heap classes. Objects are allocated zero-filled
// behind a hidden size header, released only through the virtual Dispose, and copied
// through Clone. Owned<T> holds one for its scope and StObjectDisposer disposes the object
// a variable points to when its scope ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

// Every CObject made with new is preceded by a signed 32-bit header holding its negated
// size (-40 for an object of 40 bytes); -1 marks a released object. All fields read zero
// before the constructor runs. Objects that live inside others or on the stack have no
// header: such classes override Dispose to refuse ("not dynamically allocated").
class CObject {
 public:
  static void* operator new(std::size_t size);
  static void operator delete(void* object);

  // Releases the object (destructor, then operator delete); a null receiver is ignored.
  // Derived classes release what they own, then call the inherited Dispose.
  virtual void Dispose();
  // A new object equal to the receiver. Only classes that say how they are copied can be
  // cloned: each overrides Clone, typically as `return new CThing(*this);`. The default
  // refuses (a broken invariant), since a byte copy of a class owning memory or holding
  // library types (std::string, containers) would share what it owns with the copy.
  virtual CObject* Clone();
  virtual ~CObject();

  // The header word before a heap object (tests and diagnostics).
  static std::int32_t HeaderOf(const CObject* object);

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;

  // A new object holding a byte-for-byte copy of the receiver, as large as its header says,
  // for a Clone that then replaces each member it owns by a copy (handles, lists). Right
  // only while every other field is a plain value: numbers, pointers it does not own,
  // handles shared on purpose.
  CObject* CloneBytes() const;
};

// Disposes a CObject through its Dispose; the deleter of Owned.
struct ObjectDisposer {
  void operator()(CObject* object) const {
    if (object) object->Dispose();
  }
};
// The owning holder of a heap CObject: disposes it when the holder goes.
template <class T>
using Owned = std::unique_ptr<T, ObjectDisposer>;

// Disposes the object that a variable points to when the guard leaves its scope (normally
// or by an exception) and sets the variable to null; a null variable is left alone.
class StObjectDisposer {
 public:
  template <class T>
  explicit StObjectDisposer(T** variable) : mVariable(variable), mRelease(&Release<T>) {
    static_assert(std::is_base_of_v<CObject, T>, "StObjectDisposer guards CObject variables");
  }
  ~StObjectDisposer() { mRelease(mVariable); }
  StObjectDisposer(const StObjectDisposer&) = delete;
  StObjectDisposer& operator=(const StObjectDisposer&) = delete;

 private:
  template <class T>
  static void Release(void* variable) {
    T*& object = *static_cast<T**>(variable);
    if (object) object->Dispose();
    object = nullptr;
  }

  void* mVariable;
  void (*mRelease)(void* variable);
};
