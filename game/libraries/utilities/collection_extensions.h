#pragma once
// CollectionExtensions: picks from a list. Removal takes out the first element equal to the picked one
// (the element type's ==, identity for pointers), which for Pop may be an earlier one than the last.

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/math/random.h"

namespace QuenlowGames::Extensions {

class CollectionExtensions {
public:
    /// The first element, then the first equal one removed. Throws std::out_of_range when empty.
    template <class T>
    static T Dequeue(std::vector<T>& t) {
        T item = t.at(0);
        RemoveFirstEqual(t, item);
        return item;
    }
    /// The last element, then the first equal one removed: Pop on (A, B, A) leaves (B, A). Throws
    /// std::out_of_range when empty.
    template <class T>
    static T Pop(std::vector<T>& t) {
        if (t.empty()) throw std::out_of_range("Pop on an empty list");
        T item = t.back();
        RemoveFirstEqual(t, item);
        return item;
    }
    /// An element at an index drawn uniformly with kv::Random. Throws std::out_of_range when empty.
    template <class T>
    static T GetRandom(const std::vector<T>& t) {
        if (t.empty()) throw std::out_of_range("GetRandom on an empty list");
        return t[static_cast<std::size_t>(kv::Random::Range(0, static_cast<int>(t.size())))];
    }
    /// As GetRandom(t); with removeFromList the first element equal to it is removed.
    template <class T>
    static T GetRandom(std::vector<T>& t, bool removeFromList) {
        T item = GetRandom(static_cast<const std::vector<T>&>(t));
        if (removeFromList) RemoveFirstEqual(t, item);
        return item;
    }

private:
    template <class T>
    static void RemoveFirstEqual(std::vector<T>& t, const T& item) {
        auto it = std::find(t.begin(), t.end(), item);
        if (it != t.end()) t.erase(it);
    }
};

}  // namespace QuenlowGames::Extensions
