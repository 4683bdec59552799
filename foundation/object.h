// CObject: the root of the system's own heap classes. Objects are allocated zero-filled
// behind a hidden size header, released only through the virtual Dispose, and copied
// through Clone. StObjectDisposer disposes an object when its scope ends.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // A new object holding a byte-for-byte copy of the receiver, as large as its header says.
  // The byte copy is right only for classes whose fields are plain values (numbers,
  // pointers they do not own, handles shared on purpose); a class owning memory or holding
  // library types (std::string, containers) overrides Clone, typically as
  // `return new CThing(*this);`, and copies what it owns.
  virtual CObject* Clone();
  virtual ~CObject();

  // The header word before a heap object (tests and diagnostics).
  static std::int32_t HeaderOf(const CObject* object);

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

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
