// A handle on one node of a property-list tree. It does not own the node:
// the reader that built the tree holds all its nodes, and a handle is good
// for as long as that reader lives.
#pragma once

#include <cstddef>

class BplistItemClass;

class BplistItemPtr {
public:
    BplistItemPtr() = default;
    BplistItemPtr(std::nullptr_t) {}
    explicit BplistItemPtr(BplistItemClass* node) : mNode(node) {}

    BplistItemClass* get() const { return mNode; }
    BplistItemClass* operator->() const { return mNode; }
    BplistItemClass& operator*() const { return *mNode; }
    explicit operator bool() const { return mNode != nullptr; }

    friend bool operator==(const BplistItemPtr& a, const BplistItemPtr& b) = default;
    friend bool operator==(const BplistItemPtr& a, std::nullptr_t) { return a.mNode == nullptr; }

private:
    BplistItemClass* mNode = nullptr;
};
