// Storage for CObjects that their maker provides instead of the heap (a pool's blocks): the
// storage holds the same prefix and header as an object made by operator new, and the
// object's release (Dispose, delete) hands the storage back to the maker instead of
// freeing it. Part of the object unit (object.cpp).
#pragma once

#include <cstddef>

// Gives storage back to its maker: the address PlaceObjectStorage was given.
using ObjectStorageRelease = void (*)(void* storage);

// The bytes of storage an object of size bytes takes (prefix included); a multiple of the
// standard allocator's alignment when size is.
std::size_t ObjectStorageBytes(std::size_t size);

// Prepares ObjectStorageBytes(size) bytes at storage (aligned as the standard allocator
// aligns) for an object of size bytes: zero-filled unless the maker says its class's
// constructor sets every field (zeroFill false), its header written, the release recorded.
// Returns the object's address, for a placement new of the object's class
// (`::new (address) CThing`); the object is then released as any other.
void* PlaceObjectStorage(void* storage, std::size_t size, ObjectStorageRelease release, bool zeroFill = true);
